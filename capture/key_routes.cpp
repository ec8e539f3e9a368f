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

KeyRoute queue(const KeyEvent& event) {
  pushKeyEvent(event);
  return KeyRoute::queued;
}

KeyRoute routeRelease(const KeyEvent& event, uint8_t& route) {
  const uint8_t was = route;
  route = keyUntouched;
  if (was == keyQueuedDown) {
    --queuedDown;
    return queue(event);  // its room was kept
  }
  if (was == keyPassedDown || !gateOpen.load(std::memory_order_relaxed)) return KeyRoute::passed;
  return freeSlots() > queuedDown ? queue(event) : KeyRoute::ringFull;  // a release of a press never seen
}

KeyRoute routePress(const KeyEvent& event, uint8_t& route, uint32_t index) {
  if (route == keyPassedDown) return KeyRoute::passed;
  if (route == keyQueuedDown) return freeSlots() > queuedDown ? queue(event) : KeyRoute::leftOut;
  if (!gateOpen.load(std::memory_order_relaxed)) {
    route = keyPassedDown;
    return KeyRoute::passed;
  }
  if (freeSlots() < queuedDown + 2) {
    route = keyPassedDown;
    return KeyRoute::ringFull;
  }
  if (scriptBusyAt(event)) {
    route = keyPassedDown;
    return KeyRoute::busy;
  }
  route = keyQueuedDown;
  ++queuedDown;
  if (index < characterKeys) queuedScanCodes[index] = static_cast<uint32_t>(event.scanCode);
  return queue(event);
}

}  // namespace

// The slot's time is the hook's own writing: the reader's count, read
// first, can only have moved on, which makes the event looked at younger.
bool scriptBusyAt(const KeyEvent& event) {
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
  if (event.keyUp) return routeRelease(event, route);
  if (route == keyQueuedDown && !gateOpen.load(std::memory_order_relaxed)) {
    route = keyPassedDown;
    --queuedDown;
  }
  return routePress(event, route, index);
}

KeyRoute routeLoneEvent(const KeyEvent& event) {
  if (!gateOpen.load(std::memory_order_relaxed)) return KeyRoute::passed;
  return freeSlots() > queuedDown ? queue(event) : KeyRoute::ringFull;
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
        pushKeyEvent(release);
      } else {
        pushKeyEvent(KeyEvent{packetVirtualKey, 0, 1, now, static_cast<int32_t>(index - characterKeys)});
      }
    }
    routes[index] = keyUntouched;
  }
  queuedDown = 0;
}

void forgetKeyRoutes() {
  for (uint8_t& route : routes) route = keyUntouched;
  queuedDown = 0;
}
