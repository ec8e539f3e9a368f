#ifndef TOLVANE_SIM_RING_WATCH_H
#define TOLVANE_SIM_RING_WATCH_H

// The events the ring dropped. The simulator hands the ring every key event
// itself, so at each push it knows whether the slot about to be overwritten
// still holds an event the script has not read: with 16 unread, the oldest
// of them is lost.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/keyqueue.h"

struct DroppedEvent {
  uint32_t time;  // the clock's reading when it happened
  uint32_t vkCode;
  uint32_t scanCode;  // 0xE000 or-ed in for an extended key
  bool keyUp;
};

// At the start of a run, with the ring empty.
void forgetRingPushes();
// Just before each push.
void watchRingPush(const KeyEvent& event);

const std::vector<DroppedEvent>& droppedEvents();
// Those still unread in the ring and those waiting in the input array.
size_t eventsNotTaken();

#endif
