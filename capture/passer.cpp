#include "capture/passer.h"

#include <atomic>

#include "capture/own_injection.h"
#include "platform/platform.h"

namespace {

// The writer fills a slot, then publishes it by its count (release); the
// reader reads the count (acquire), then the slot, then gives the slot back
// by its own count (release), which the writer reads before reusing it.
KeyEvent handedOver[passerQueueSize];
std::atomic<uint32_t> handedCount{0};
std::atomic<uint32_t> sentCount{0};

constexpr uint32_t keyEventExtended = 0x0001;  // KEYEVENTF_EXTENDEDKEY
constexpr uint32_t keyEventUp = 0x0002;        // KEYEVENTF_KEYUP
constexpr uint32_t keyEventUnicode = 0x0004;   // KEYEVENTF_UNICODE

bool send(const KeyEvent& event) {
  const uint32_t up = event.keyUp ? keyEventUp : 0;
  if (event.character != noCharacter)
    return platformSendKeyInput(KeyInput{0, static_cast<uint16_t>(event.character), keyEventUnicode | up},
                                ownPassMarker);
  const uint32_t extended = (event.scanCode & 0xE000) ? keyEventExtended : 0;
  return platformSendKeyInput(
      KeyInput{static_cast<uint16_t>(event.vkCode), static_cast<uint16_t>(event.scanCode & 0xFF), extended | up},
      ownPassMarker);
}

}  // namespace

uint32_t passerRoom() {
  return passerQueueSize -
         (handedCount.load(std::memory_order_relaxed) - sentCount.load(std::memory_order_acquire));
}

bool passerBehind() {
  return handedCount.load(std::memory_order_relaxed) != sentCount.load(std::memory_order_acquire);
}

bool handOverToPasser(const KeyEvent* events, uint32_t count) {
  if (count > passerRoom()) return false;
  const uint32_t n = handedCount.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < count; ++i) handedOver[(n + i) % passerQueueSize] = events[i];
  handedCount.store(n + count, std::memory_order_release);
  return true;
}

// An event the system refuses (the secure desktop) is not sent again: what
// it would reach by then is not what the user typed it for.
void sendHandedOverEvents() {
  uint32_t n = sentCount.load(std::memory_order_relaxed);
  while (n != handedCount.load(std::memory_order_acquire)) {
    sendPassedEvent(handedOver[n % passerQueueSize]);
    sentCount.store(++n, std::memory_order_release);
  }
}

// The hook knows this thread's sends by the pass marker while passesUnseen
// counts them, and counts each off as it sees it; a send the system refused
// never reaches the hook, so it is counted off here.
void sendPassedEvent(const KeyEvent& event) {
  passesUnseen.fetch_add(1, std::memory_order_release);
  if (!send(event)) passesUnseen.fetch_sub(1, std::memory_order_relaxed);
}
