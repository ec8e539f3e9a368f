#include "sim/ring_watch.h"

#include <cstdio>
#include <string>

#include "capture/mouse_capture.h"
#include "sim/output.h"

namespace {

std::vector<RoutedKey> notQueued;

size_t unreadInRing() {
  const uint32_t unread = ringWriteCount.load() - ringReadCount.load();
  return unread < keyEventRingSize ? unread : keyEventRingSize;
}

}  // namespace

void forgetRingPushes() { notQueued.clear(); }

// A key that passes reaches the system as it came: its line names it as the
// timeline does.
namespace {

std::string mouseToken(const KeyEvent& event) {
  if (event.mouse == mouseButton) return keyEventToken(static_cast<uint32_t>(event.vkCode), 0, event.keyUp != 0);
  return (event.mouse == mouseWheel ? "wheel:" : "hwheel:") + std::to_string(event.delta);
}

void notePassed(const KeyEvent& event, KeyRoute route);

}  // namespace

void routeTimelineKey(const KeyEvent& event) { notePassed(event, routeKeyEvent(event)); }

void routeTimelineMouse(const KeyEvent& event) { notePassed(event, routeMouseEvent(event)); }

namespace {

void notePassed(const KeyEvent& event, KeyRoute route) {
  if (route == KeyRoute::queued) return;
  const RoutedKey key{static_cast<uint32_t>(event.time),
                      static_cast<uint32_t>(event.vkCode),
                      static_cast<uint32_t>(event.scanCode),
                      event.keyUp != 0,
                      event.character,
                      route};
  if (keyRoutePasses(route) && outputLinesShown()) {
    const std::string token = event.mouse != notMouse
                                  ? mouseToken(event)
                                  : keyEventToken(key.vkCode, key.scanCode, key.keyUp, key.character);
    std::fputs((std::to_string(key.time) + " passed " + token + "\n").c_str(), stdout);
  }
  // A wheel's turn that the full ring turned away reaches the application as
  // it came, and leaves nothing held: it is no fault.
  if (route != KeyRoute::passed && (event.mouse == notMouse || event.mouse == mouseButton))
    notQueued.push_back(key);
}

}  // namespace

const std::vector<RoutedKey>& notQueuedEvents() { return notQueued; }

size_t eventsNotTaken() { return unreadInRing() + inputArray.size(); }
