#ifndef TOLVANE_PLATFORM_H
#define TOLVANE_PLATFORM_H

// The system services that the portable core needs, and nothing more. This is
// the one seam between the core and Windows: platform_win.cpp defines these
// with real Win32 calls, the core's tests and the simulator define their own.
// It includes nothing of the program's.

#include <cstdint>

// One keyboard INPUT record's KEYBDINPUT members, as the injection sends it.
struct KeyInput {
  uint16_t wVk;
  uint16_t wScan;
  uint32_t dwFlags;
};

uint32_t platformTime();                         // timeGetTime: ms, wraps at 2^32
void platformSleep(uint32_t milliseconds);       // Sleep
void platformShowFailure(const char16_t* text);  // message box captioned "Tolvane", OK only
// SendInput of one keyboard INPUT, extraInfo in its dwExtraInfo; returns
// after the system has run the low-level hooks for it, false when the system
// refused it (on the secure desktop, say).
bool platformSendKeyInput(const KeyInput& input, uintptr_t extraInfo);
intptr_t platformImeControl(uint32_t request, intptr_t lParam);  // WM_IME_CONTROL to the foreground IME window

// The script thread's wait for input: blocks until platformWakeInputWaiter
// is called or milliseconds have passed (platformWaitForever: no limit). A
// wake-up given while nobody waits is kept for the next wait (an auto-reset
// event).
constexpr uint32_t platformWaitForever = 0xFFFFFFFF;  // INFINITE
void platformWaitForInput(uint32_t milliseconds);
void platformWakeInputWaiter();

#endif
