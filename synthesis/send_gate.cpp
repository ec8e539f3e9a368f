#include "synthesis/send_gate.h"

#include <atomic>

#include "platform/platform.h"

namespace {

// Odd while closed; every close and every open moves it on, so that a send
// sees a close that was followed by an open.
std::atomic<uint32_t> gate{0};

// The script thread's send under way, and the main thread's ending. Both
// threads write them with one read-modify-write each, so that exactly one of
// them ends the process.
constexpr uint32_t sendUnderWay = 1;
constexpr uint32_t processEnding = 2;
std::atomic<uint32_t> sendState{0};
std::atomic<int> endCode{0};

}  // namespace

void closeScriptSends() {
  if (!(gate.load() & 1)) gate.fetch_add(1);
}

void openScriptSends() {
  if (gate.load() & 1) gate.fetch_add(1);
}

// The gate was closed before this: a send that begins later sees it closed,
// and one that began earlier shows as under way.
bool handOverProcessEnd(int code) {
  endCode.store(code);
  return !(sendState.fetch_or(processEnding) & sendUnderWay);
}

bool scriptSendsOpen() { return !(gate.load() & 1); }

// The send is marked under way before the gate is read: with both sequentially
// consistent, the main thread either sees the mark or this read sees the gate
// closed.
uint32_t beginScriptSend() {
  sendState.fetch_or(sendUnderWay);
  return gate.load();
}

bool gateOpen(uint32_t seen) { return !(seen & 1); }

bool sendsClosedSince(uint32_t seen) { return gate.load() != seen; }

void finishScriptSend() {
  if (sendState.fetch_and(~sendUnderWay) & processEnding) platformEndProcess(endCode.load());
}

void resetScriptSends() {
  openScriptSends();
  sendState.store(0);
}
