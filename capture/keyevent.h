#ifndef TOLVANE_KEYEVENT_H
#define TOLVANE_KEYEVENT_H

// The KeyEvent the low-level keyboard hook records, as a pure function of the
// data the system hands it, so that it is tested without a hook.

#include <cstdint>

#include "capture/keyqueue.h"

constexpr uint32_t hookFlagExtended = 0x01;  // LLKHF_EXTENDED

// The KeyEvent for one hooked event: wParam is the keyboard message, time the
// multimedia timer read in the hook.
inline KeyEvent keyEventFromHook(uint64_t wParam, uint32_t vkCode, uint32_t scanCode, uint32_t flags,
                                 uint32_t time) {
  const bool up = wParam == 0x0101 || wParam == 0x0105;  // WM_KEYUP, WM_SYSKEYUP
  const uint32_t extended = (flags & hookFlagExtended) ? 0xE000 : 0;
  return KeyEvent{vkCode, scanCode | extended, up ? 1 : 0, time};
}

#endif
