#ifndef TOLVANE_PLATFORM_H
#define TOLVANE_PLATFORM_H

// The system services that the portable core needs, and nothing more. This is
// the one seam between the core and Windows: platform_win.cpp defines these
// with real Win32 calls, each test build and the simulator define their own.

#include <cstdint>

// One keyboard INPUT record's KEYBDINPUT members, as the injection sends it.
struct KeyInput {
  uint16_t wVk;
  uint16_t wScan;
  uint32_t dwFlags;
};

uint32_t platformTime();                              // timeGetTime: ms, wraps at 2^32
void platformSleep(uint32_t milliseconds);            // Sleep
void platformShowFailure(const char16_t* text);       // message box captioned "Tolvane", OK only
void platformSendKeyInput(const KeyInput& input);     // SendInput of one keyboard INPUT
intptr_t platformImeControl(uint32_t request, intptr_t lParam);  // WM_IME_CONTROL to the foreground IME window

#endif
