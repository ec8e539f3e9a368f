#ifndef TOLVANE_SIM_RING_WATCH_H
#define TOLVANE_SIM_RING_WATCH_H

// The keys that did not wait in the ring for the script. The simulator hands
// every key event to the hook's routing itself (capture/key_routes.h), so it
// knows each one that passed to the system: before the script asked for
// input, or because the ring was full. Each is reported as it passes; those
// the full ring turned away, and the repeats it left out, are also kept for
// the report at the end of the run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/key_routes.h"
#include "capture/keyqueue.h"

struct RoutedKey {
  uint32_t time;  // the clock's reading when it happened
  uint32_t vkCode;
  uint32_t scanCode;  // 0xE000 or-ed in for an extended key
  bool keyUp;
  int32_t character;
  KeyRoute route;  // not queued
};

// At the start of a run.
void forgetRingPushes();
// Routes one event as the hook does, and notes what became of it.
void routeTimelineKey(const KeyEvent& event);
// A mouse button's event or a wheel's turn, as the mouse hook routes it
// (capture/mouse_capture.h): one that passes, the script not capturing it,
// has a line, as a key that passes has.
void routeTimelineMouse(const KeyEvent& event);

// What the full ring turned away: passed presses and releases, left-out repeats.
const std::vector<RoutedKey>& notQueuedEvents();
// Those still unread in the ring and those waiting in the input array.
size_t eventsNotTaken();

#endif
