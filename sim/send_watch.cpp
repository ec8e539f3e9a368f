#include "sim/send_watch.h"

#include <algorithm>

#include "sim/clock.h"
#include "synthesis/keyinput.h"

namespace {

enum class Kind { other, alt, win };

Kind kindOfVk(uint32_t vk) {
  if (vk == 0x12 || vk == 0xA4 || vk == 0xA5) return Kind::alt;
  if (vk == 0x5B || vk == 0x5C) return Kind::win;
  return Kind::other;
}

// A scan code as the hook records it, 0xE000 for an extended key.
Kind kindOfScan(uint32_t scan) {
  if (scan == 0x38 || scan == 0xE038) return Kind::alt;
  if (scan == 0xE05B || scan == 0xE05C) return Kind::win;
  return Kind::other;
}

// One side's taps: the key pressed last when it is an Alt or a Win key, and
// nothing else came since.
struct TapWatch {
  uint32_t candidate = 0;
  bool watching = false;
};

// A press or a release of key, of kind: true when it ends a lone tap. With
// pressesOnly a release of another key leaves the tap alone. A repeat (a
// press of a key already down) begins no tap: a key came between its first
// press and its release, or none did.
bool endsLoneTap(TapWatch& watch, uint32_t key, Kind kind, bool up, bool pressesOnly, bool repeat) {
  const bool same = watch.watching && watch.candidate == key;
  if (!up && kind != Kind::other && repeat) return false;
  if (!up && kind != Kind::other) {
    watch.candidate = key;
    watch.watching = true;
    return false;
  }
  if (up && !same && pressesOnly) return false;
  watch.watching = false;
  return up && same;
}

// The Alt and Win keys by side: the left Alt is also VK_MENU.
uint32_t altWinKey(const KeyInput& input) {
  if (input.dwFlags & keyEventScanCode) {
    const bool extended = input.dwFlags & keyEventExtendedKey;
    if (input.wScan == 0x38) return extended ? 0xA5 : 0xA4;
    return input.wScan == 0x5B ? 0x5B : 0x5C;
  }
  return input.wVk == 0x12 ? 0xA4 : input.wVk;
}

struct Held {
  uint32_t id;
  uint64_t since;  // elapsed ms at its press
  KeyInput release;
};

TapWatch keyboardTaps, sentTaps;
size_t keyboardLoneTaps[2];  // by kind, alt and win: taps of the keyboard so far
size_t answered[2];          // of those, the ones a sent lone tap took
std::vector<LoneTap> unanswered;

std::vector<uint32_t> keyboardDown;  // vk << 16 | scan with 0xE000: the keys of the keyboard down
uint64_t idleSince = 0;              // elapsed ms since no key of the keyboard is down
std::vector<Held> held;              // what the script holds
std::vector<HeldKey> heldWhileIdle;  // the first only

size_t indexOf(Kind kind) { return kind == Kind::alt ? 0 : 1; }

// The reading at an elapsed time not after the clock's.
uint32_t readingAt(uint64_t elapsed) {
  return virtualReading() - static_cast<uint32_t>(virtualElapsed() - elapsed);
}

}  // namespace

void forgetSentKeys() {
  keyboardTaps = sentTaps = TapWatch{};
  keyboardLoneTaps[0] = keyboardLoneTaps[1] = answered[0] = answered[1] = 0;
  unanswered.clear();
  keyboardDown.clear();
  idleSince = 0;
  held.clear();
  heldWhileIdle.clear();
}

void watchKeyboardEvent(const TimelineEvent& event) {
  const bool up = event.action == TimelineAction::release;
  const uint32_t scan = event.scanCode | (event.extended ? 0xE000u : 0u);
  const uint32_t key = event.vkCode << 16 | scan;
  Kind kind = kindOfVk(event.vkCode);
  if (kind == Kind::other) kind = kindOfScan(scan);
  const auto found = std::find(keyboardDown.begin(), keyboardDown.end(), key);
  if (endsLoneTap(keyboardTaps, key, kind, up, true, found != keyboardDown.end()))
    ++keyboardLoneTaps[indexOf(kind)];
  if (!up && found == keyboardDown.end()) keyboardDown.push_back(key);
  if (up && found != keyboardDown.end()) {
    keyboardDown.erase(found);
    if (keyboardDown.empty()) idleSince = event.at;
  }
}

void watchSentInput(const KeyInput& input, uint64_t elapsed) {
  const bool up = input.dwFlags & keyEventKeyUp;
  uint32_t id;
  Kind kind = Kind::other;
  if (input.dwFlags & keyEventUnicode) {
    id = 0x20000 | input.wScan;
  } else if (input.dwFlags & keyEventScanCode) {
    const uint32_t scan = input.wScan | (input.dwFlags & keyEventExtendedKey ? 0xE000u : 0u);
    id = 0x10000 | scan;
    kind = kindOfScan(scan);
  } else {
    id = input.wVk;
    kind = kindOfVk(input.wVk);
  }
  // One Alt or Win key, however it is sent: Windows sees the left Alt key in
  // VK_MENU, VK_LMENU and its scan code alike.
  if (kind != Kind::other) id = altWinKey(input);
  const auto found = std::find_if(held.begin(), held.end(), [id](const Held& h) { return h.id == id; });
  if (endsLoneTap(sentTaps, id, kind, up, false, !up && found != held.end())) {
    const size_t k = indexOf(kind);
    if (answered[k] < keyboardLoneTaps[k])
      ++answered[k];
    else
      unanswered.push_back(LoneTap{readingAt(elapsed), kind == Kind::alt ? LoneKind::alt : LoneKind::win, input});
  }
  if (up && found != held.end()) held.erase(found);
  // The release as the held keys' sets give it: the code the input is sent by.
  const bool byVk = !(input.dwFlags & (keyEventScanCode | keyEventUnicode));
  const KeyInput release{byVk ? input.wVk : uint16_t{0}, byVk ? uint16_t{0} : input.wScan,
                         input.dwFlags | keyEventKeyUp};
  if (!up && found == held.end()) held.push_back(Held{id, elapsed, release});
}

void watchIdleUntil(uint64_t elapsed) {
  if (!heldWhileIdle.empty() || !keyboardDown.empty()) return;
  for (const Held& h : held) {
    const uint64_t from = std::max(h.since, idleSince);
    if (elapsed >= from + heldKeyIdleLimit) {
      heldWhileIdle.push_back(HeldKey{readingAt(from + heldKeyIdleLimit), h.release});
      return;
    }
  }
}

const std::vector<LoneTap>& unansweredLoneTaps() { return unanswered; }
const std::vector<HeldKey>& keysHeldWhileIdle() { return heldWhileIdle; }

const char* loneKindName(LoneKind kind) { return kind == LoneKind::alt ? "Alt" : "Win"; }
