#include "capture/key_routes.h"

#include <atomic>

#include "capture/keyevent.h"
#include "platform/platform.h"

namespace {

std::atomic<bool> gateOpen{false};

// What became of each key's last press, by key: its virtual key, told apart
// by the extended flag of its scan code as the ring's events are (Enter and
// the numpad's Enter, the numpad's navigation keys with NumLock off and their
// own twins), and for a character by its UTF-16 unit after those. The hook's
// thread only.
enum : uint8_t { keyUntouched, keyQueuedDown, keyPassedDown };
constexpr uint32_t extendedKey = 0x100;
constexpr uint32_t characterKeys = 2 * 256;
uint8_t routes[characterKeys + 65536];
uint32_t queuedScanCodes[characterKeys];  // a queued key's scan code, for its made-up release
uint32_t queuedDown = 0;                  // keys queued down: the releases the ring keeps room for

// Where each key's press queued down was written in the ring (its write
// count), and for each slot the press its event belongs to: the event's own
// place for a press, a lone event or a release of a press never seen. An
// event whose press lies before the first one waiting was taken by the
// script. The hook's thread only.
uint32_t pressPositions[characterKeys + 65536];
uint32_t slotPresses[keyEventRingSize];

// The busy script's events were passed: fresh presses pass until the script
// next looks at the ring. sweptUntil is where the ring stood after the last
// pass; what waits before it is the script's own, kept for it.
bool busyLatched = false;
uint32_t drainsAtPass = 0;
uint32_t sweptUntil = 0;

uint32_t keyIndex(const KeyEvent& event) {
  if (event.character != noCharacter) return characterKeys + (static_cast<uint32_t>(event.character) & 0xFFFF);
  const uint32_t extended = (static_cast<uint32_t>(event.scanCode) & 0xE000) ? extendedKey : 0;
  return (static_cast<uint32_t>(event.vkCode) & 0xFF) | extended;
}

// The reader's count may be stale, never ahead: the room is never overstated.
uint32_t freeSlots() {
  const uint32_t waiting =
      ringWriteCount.load(std::memory_order_relaxed) - ringReadCount.load(std::memory_order_acquire);
  return waiting < keyEventRingSize ? keyEventRingSize - waiting : 0;
}

uint32_t nextPosition() { return ringWriteCount.load(std::memory_order_relaxed); }

KeyRoute queue(const KeyEvent& event, uint32_t press) {
  slotPresses[nextPosition() % keyEventRingSize] = press;
  pushKeyEvent(event);
  return KeyRoute::queued;
}

KeyRoute queueAlone(const KeyEvent& event) { return queue(event, nextPosition()); }

KeyRoute routeRelease(const KeyEvent& event, uint8_t& route, uint32_t index) {
  const uint8_t was = route;
  route = keyUntouched;
  if (was == keyQueuedDown) {
    --queuedDown;
    return queue(event, pressPositions[index]);  // its room was kept
  }
  if (was == keyPassedDown || !gateOpen.load(std::memory_order_relaxed)) return KeyRoute::passed;
  return freeSlots() > queuedDown ? queueAlone(event) : KeyRoute::ringFull;  // a release of a press never seen
}

// A button waiting for the script keeps a later one behind it, so that
// clicks keep their order while the ring has room. At most 16 slots.
bool mouseEventWaits() {
  const uint32_t written = ringWriteCount.load(std::memory_order_relaxed);
  for (uint32_t n = ringReadCount.load(std::memory_order_acquire); n != written; ++n)
    if (keyEventRing[n % keyEventRingSize].mouse.load(std::memory_order_relaxed) != notMouse) return true;
  return false;
}

KeyRoute routePress(const KeyEvent& event, uint8_t& route, uint32_t index) {
  if (route == keyPassedDown) return KeyRoute::passed;
  if (route == keyQueuedDown)
    return freeSlots() > queuedDown ? queue(event, pressPositions[index]) : KeyRoute::leftOut;
  if (!gateOpen.load(std::memory_order_relaxed)) {
    route = keyPassedDown;
    return KeyRoute::passed;
  }
  if (freeSlots() < queuedDown + 2) {
    route = keyPassedDown;
    return KeyRoute::ringFull;
  }
  if (scriptBusyAt(event) && !(event.mouse == mouseButton && mouseEventWaits())) {
    route = keyPassedDown;
    return KeyRoute::busy;
  }
  route = keyQueuedDown;
  ++queuedDown;
  if (index < characterKeys) queuedScanCodes[index] = static_cast<uint32_t>(event.scanCode);
  pressPositions[index] = nextPosition();
  return queueAlone(event);
}

// The script has not looked at the ring since the last pass.
bool stillBusySincePass() {
  if (busyLatched && ringDrainCount.load(std::memory_order_relaxed) != drainsAtPass) busyLatched = false;
  return busyLatched;
}

bool scriptTookPress(uint32_t press, uint32_t firstWaiting) {
  return static_cast<int32_t>(press - firstWaiting) < 0;
}

// A press passed on: the key passes up to its release, which no longer
// needs room in the ring. A later press of the same key (its release passed
// with this one) leaves the key as it is.
void notePassedPress(const KeyEvent& event, uint32_t position) {
  if (event.keyUp) return;
  const uint32_t index = keyIndex(event);
  if (routes[index] != keyQueuedDown || pressPositions[index] != position) return;
  routes[index] = keyPassedDown;
  --queuedDown;
}

}  // namespace

// The slot's time is the hook's own writing: the reader's count, read
// first, can only have moved on, which makes the event looked at younger.
bool scriptBusyAt(const KeyEvent& event) {
  if (stillBusySincePass()) return true;
  const uint32_t read = ringReadCount.load(std::memory_order_acquire);
  if (read == ringWriteCount.load(std::memory_order_relaxed)) return false;
  const uint32_t oldest = keyEventRing[read % keyEventRingSize].time.load(std::memory_order_relaxed);
  return static_cast<uint32_t>(event.time) - oldest >= scriptBusyTime;
}

void openKeyGate() { gateOpen.store(true, std::memory_order_relaxed); }
void closeKeyGate() { gateOpen.store(false, std::memory_order_relaxed); }
bool keyGateOpen() { return gateOpen.load(std::memory_order_relaxed); }

// Once the gate is closed, a key queued down passes from its next repeat on,
// its release included, so that the system sees the key go up again.
KeyRoute routeKeyEvent(const KeyEvent& event) {
  const uint32_t index = keyIndex(event);
  uint8_t& route = routes[index];
  if (event.keyUp) return routeRelease(event, route, index);
  if (route == keyQueuedDown && !gateOpen.load(std::memory_order_relaxed)) {
    route = keyPassedDown;
    --queuedDown;
  }
  return routePress(event, route, index);
}

KeyRoute routeLoneEvent(const KeyEvent& event) {
  if (!gateOpen.load(std::memory_order_relaxed)) return KeyRoute::passed;
  return freeSlots() > queuedDown ? queueAlone(event) : KeyRoute::ringFull;
}

// While the script has not looked at the ring since the last pass, the
// events before sweptUntil were looked at by it and kept for the script:
// the first one after them sets the time.
uint32_t busyPassDue(uint32_t now) {
  const uint32_t written = ringWriteCount.load(std::memory_order_relaxed);
  const uint32_t read = ringReadCount.load(std::memory_order_acquire);
  const bool kept = stillBusySincePass() && sweptUntil - read <= written - read;
  const uint32_t oldest = kept ? sweptUntil : read;
  if (oldest == written) return platformWaitForever;
  const uint32_t waited = now - keyEventRing[oldest % keyEventRingSize].time.load(std::memory_order_relaxed);
  return waited >= scriptBusyTime ? 0 : scriptBusyTime - waited;
}

// The slots' presses are copied before any event is put back, as those
// reuse the slots. What goes back keeps its press, so that a later pass
// keeps it again. Mouse events go back too: under Wine 8 a button that the
// program sends on while the script computes reaches neither the hooks nor
// any window, though SendInput takes it, so the script keeps them.
uint32_t passWaitingEvents(uint32_t now, KeyEvent* passed) {
  if (busyPassDue(now) != 0) return 0;
  KeyEvent taken[keyEventRingSize];
  uint32_t first = 0;
  const uint32_t count = takeWaitingEvents(taken, first);
  if (count == 0) return 0;  // the script is taking events again
  uint32_t presses[keyEventRingSize];
  for (uint32_t i = 0; i < count; ++i) presses[i] = slotPresses[(first + i) % keyEventRingSize];
  uint32_t passedCount = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (scriptTookPress(presses[i], first) || taken[i].mouse != notMouse) {
      queue(taken[i], presses[i]);
      continue;
    }
    notePassedPress(taken[i], first + i);
    passed[passedCount++] = taken[i];
  }
  sweptUntil = nextPosition();
  busyLatched = true;
  drainsAtPass = ringDrainCount.load(std::memory_order_relaxed);
  return passedCount;
}

KeyRoute passKeyEvent(const KeyEvent& event) {
  uint8_t& route = routes[keyIndex(event)];
  if (route == keyQueuedDown) return routeKeyEvent(event);
  route = event.keyUp ? keyUntouched : keyPassedDown;
  return KeyRoute::passed;
}

// A mouse button's made-up release has no place: the script's answer to it
// lands at the pointer.
void releaseQueuedKeys() {
  const uint32_t now = platformTime();
  for (uint32_t index = 0; index < characterKeys + 65536; ++index) {
    if (routes[index] == keyQueuedDown) {
      if (index < characterKeys) {
        KeyEvent release{index & 0xFF, queuedScanCodes[index], 1, now};
        if (isMouseButtonKey(index)) release.mouse = mouseButton;
        queue(release, pressPositions[index]);
      } else {
        queue(KeyEvent{packetVirtualKey, 0, 1, now, static_cast<int32_t>(index - characterKeys)},
              pressPositions[index]);
      }
    }
    routes[index] = keyUntouched;
  }
  queuedDown = 0;
}

void forgetKeyRoutes() {
  for (uint8_t& route : routes) route = keyUntouched;
  queuedDown = 0;
  busyLatched = false;
}
