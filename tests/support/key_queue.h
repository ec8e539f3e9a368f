#ifndef TOLVANE_SUPPORT_KEY_QUEUE_H
#define TOLVANE_SUPPORT_KEY_QUEUE_H

// A fresh key event queue between tests, natively and under Wine. Only while
// nothing pushes: no hook installed, or no key under way.

#include <cstdint>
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

#endif
