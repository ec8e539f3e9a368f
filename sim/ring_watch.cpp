#include "sim/ring_watch.h"

#include <cstdio>
#include <string>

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
void routeTimelineKey(const KeyEvent& event) {
  const KeyRoute route = routeKeyEvent(event);
  if (route == KeyRoute::queued) return;
  const RoutedKey key{static_cast<uint32_t>(event.time),
                      static_cast<uint32_t>(event.vkCode),
                      static_cast<uint32_t>(event.scanCode),
                      event.keyUp != 0,
                      event.character,
                      route};
  if (keyRoutePasses(route) && outputLinesShown()) {
    const std::string line = std::to_string(key.time) + " passed " +
                             keyEventToken(key.vkCode, key.scanCode, key.keyUp, key.character) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  if (route != KeyRoute::passed) notQueued.push_back(key);
}

const std::vector<RoutedKey>& notQueuedEvents() { return notQueued; }

size_t eventsNotTaken() { return unreadInRing() + inputArray.size(); }
