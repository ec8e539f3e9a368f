#ifndef TOLVANE_SUPPORT_KEY_QUEUE_H
#define TOLVANE_SUPPORT_KEY_QUEUE_H

// A fresh key event queue between tests, natively and under Wine. Only while
// nothing pushes: no hook installed, or no key under way.

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "capture/key_routes.h"
#include "capture/keyqueue.h"

// Sets the counters to start and empties the ring and the array, whose
// storage goes too; the hook's routes are forgotten and the gate open, as
// for a script that takes keys.
inline void resetKeyQueue(uint32_t start = 0) {
  forgetKeyRoutes();
  openKeyGate();
  ringWriteCount.store(start);
  ringWriteBegun.store(start);
  ringReadCount.store(start);
  std::vector<KeyEvent>().swap(inputArray);
}

// A thread that waits for the queue's other thread to move on. On a busy
// machine a yield gives the core to whatever else is runnable there, for a
// whole time slice, at every turn; a short sleep leaves it to the thread that
// is waited for, which then runs at once.
inline void letTheOtherSideRun() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

#endif
