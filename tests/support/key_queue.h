#ifndef TOLVANE_SUPPORT_KEY_QUEUE_H
#define TOLVANE_SUPPORT_KEY_QUEUE_H

// A fresh key event queue between tests, natively and under Wine. Only while
// nothing pushes: no hook installed, or no key under way.

#include <cstdint>
#include <vector>

#include "capture/keyqueue.h"

// Sets the counters to start and empties the ring and the array, whose
// storage goes too.
inline void resetKeyQueue(uint32_t start = 0) {
  ringWriteCount.store(start);
  ringWriteBegun.store(start);
  ringReadCount.store(start);
  std::vector<KeyEvent>().swap(inputArray);
}

#endif
