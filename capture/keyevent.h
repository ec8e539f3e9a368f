#ifndef TOLVANE_KEYEVENT_H
#define TOLVANE_KEYEVENT_H

// The KeyEvent the low-level keyboard hook records, as a pure function of the
// data the system hands it, so that it is tested without a hook.

#include <cstdint>

#include "capture/keyqueue.h"

constexpr uint32_t hookFlagExtended = 0x01;  // LLKHF_EXTENDED
constexpr uint32_t packetVirtualKey = 0xE7;  // VK_PACKET: a character, its unit in the scan code

// The KeyEvent for one hooked event: wParam is the keyboard message, time the
// multimedia timer read in the hook. A character that another program sent
// as such (KEYEVENTF_UNICODE) comes as VK_PACKET with its UTF-16 unit where
// the scan code would be: it is no key of the keyboard, so its scan code is 0.
inline KeyEvent keyEventFromHook(uint64_t wParam, uint32_t vkCode, uint32_t scanCode, uint32_t flags,
                                 uint32_t time) {
  const bool up = wParam == 0x0101 || wParam == 0x0105;  // WM_KEYUP, WM_SYSKEYUP
  if (vkCode == packetVirtualKey)
    return KeyEvent{vkCode, 0, up ? 1 : 0, time, static_cast<int32_t>(scanCode & 0xFFFF)};
  const uint32_t extended = (flags & hookFlagExtended) ? 0xE000 : 0;
  return KeyEvent{vkCode, scanCode | extended, up ? 1 : 0, time};
}

#endif
