#include "sim/ring_watch.h"

namespace {

DroppedEvent pushed[keyEventRingSize];  // the event each slot was last given
std::vector<DroppedEvent> dropped;

size_t unreadInRing() {
  const uint32_t unread = ringWriteCount.load() - ringReadCount.load();
  return unread < keyEventRingSize ? unread : keyEventRingSize;
}

}  // namespace

void forgetRingPushes() { dropped.clear(); }

void watchRingPush(const KeyEvent& event) {
  const uint32_t written = ringWriteCount.load();
  DroppedEvent& slot = pushed[written % keyEventRingSize];
  if (written - ringReadCount.load() >= keyEventRingSize) dropped.push_back(slot);
  slot = DroppedEvent{static_cast<uint32_t>(event.time), static_cast<uint32_t>(event.vkCode),
                      static_cast<uint32_t>(event.scanCode), event.keyUp != 0};
}

const std::vector<DroppedEvent>& droppedEvents() { return dropped; }

size_t eventsNotTaken() { return unreadInRing() + inputArray.size(); }
