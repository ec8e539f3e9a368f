#ifndef TOLVANE_KEYEVENT_H
#define TOLVANE_KEYEVENT_H

// What the low-level keyboard hook decides, as pure functions of the data the
// system hands it, so that they are tested without a hook.

#include <cstdint>

#include "capture/keyqueue.h"

constexpr uint32_t hookFlagExtended = 0x01;  // LLKHF_EXTENDED
constexpr uint32_t hookFlagInjected = 0x10;  // LLKHF_INJECTED

// The KeyEvent for one hooked event: wParam is the keyboard message, time the
// multimedia timer read in the hook.
inline KeyEvent keyEventFromHook(uint64_t wParam, uint32_t vkCode, uint32_t scanCode,
                                 uint32_t flags, uint32_t time) {
  const bool up = wParam == 0x0101 || wParam == 0x0105;  // WM_KEYUP, WM_SYSKEYUP
  const uint32_t extended = (flags & hookFlagExtended) ? 0xE000 : 0;
  return KeyEvent{vkCode, scanCode | extended, up ? 1 : 0, time};
}

// Marks every INPUT the program sends (dwExtraInfo), so that the hook can tell
// its own injections from others that arrive while one is under way.
constexpr uintptr_t ownInjectionMarker = 0x546F6C76;  // "Tolv"

// The hook lets an event pass as the program's own only while the script
// thread is inside SendInput, and only an injected event carrying the marker.
inline bool isOwnInjection(bool sendingInput, uint32_t flags, uintptr_t extraInfo) {
  return sendingInput && (flags & hookFlagInjected) && extraInfo == ownInjectionMarker;
}

#endif
