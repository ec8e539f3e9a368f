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

// One mouse INPUT record's MOUSEINPUT members, as the injection sends it.
struct MouseInput {
  int32_t dx;
  int32_t dy;
  uint32_t mouseData;
  uint32_t dwFlags;
};

// The virtual screen, every monitor together, in pixels.
struct ScreenArea {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
};

uint32_t platformTime();                         // timeGetTime: ms, wraps at 2^32
// The script thread's sleep (Sleep), which platformWakeSleeper ends early,
// and with it every later one until platformRearmSleeper.
void platformSleep(uint32_t milliseconds);
void platformWakeSleeper();
void platformRearmSleeper();
void platformShowFailure(const char16_t* text);  // message box captioned "Tolvane", OK only
void platformDebugOutput(const char16_t* text);  // OutputDebugStringW
[[noreturn]] void platformEndProcess(int code);  // ExitProcess: the process ends with code
// SendInput of one keyboard INPUT, extraInfo in its dwExtraInfo; returns
// after the system has run the low-level hooks for it, false when the system
// refused it (on the secure desktop, say).
bool platformSendKeyInput(const KeyInput& input, uintptr_t extraInfo);
// SendInput of one mouse INPUT, as platformSendKeyInput.
bool platformSendMouseInput(const MouseInput& input, uintptr_t extraInfo);
ScreenArea platformVirtualScreen();  // SM_XVIRTUALSCREEN and the three others
// GetCursorPos: false when the pointer's place cannot be had (the secure desktop).
bool platformPointerPosition(int32_t& x, int32_t& y);
uint16_t platformVirtualKeyOfScanCode(uint8_t scanCode);  // MapVirtualKeyW, MAPVK_VSC_TO_VK_EX; 0 for none
bool platformNumLockOn();                                 // NumLock's toggle state

// The script thread's wait for input: blocks until platformWakeInputWaiter
// is called or milliseconds have passed (platformWaitForever: no limit). A
// wake-up given while nobody waits is kept for the next wait (an auto-reset
// event).
constexpr uint32_t platformWaitForever = 0xFFFFFFFF;  // INFINITE
void platformWaitForInput(uint32_t milliseconds);
void platformWakeInputWaiter();
// The script has asked for input for the first time since it started: keys
// no longer pass it by (capture/key_routes.h). The simulator hands the queue
// the keys due at this moment.
void platformKeyGateOpened();

// The names of a window's program and class, in UTF-8, not NUL-terminated. A
// file name has at most 255 UTF-16 code units and a class name 256, each at
// most 3 bytes in UTF-8.
constexpr uint32_t foregroundNameSize = 768;
struct ForegroundNames {
  uint32_t programLength;
  uint32_t classLength;
  char program[foregroundNameSize];  // the executable's file name, as the system spells it
  char windowClass[foregroundNameSize];
};

// The foreground watch, on a thread that runs a message loop: onChange is
// called at once with the foreground window and its process (0 and 0 when
// there is none), then from that loop with each new one the system tells of.
void platformWatchForeground(void (*onChange)(uintptr_t window, uint32_t processId));
// The names of a window of the process; false when either cannot be known.
bool platformWindowNames(uintptr_t window, uint32_t processId, ForegroundNames& names);

// WTSRegisterSessionNotification for the window, for this session; false
// when the system refused it (at logon, before its session services run).
bool platformWatchSessionChanges(uintptr_t window);
void platformUnwatchSessionChanges(uintptr_t window);

// WM_IME_CONTROL to the foreground window's IME window; false, answer
// untouched, when no IME window answers.
bool platformImeRequest(uint32_t request, intptr_t lParam, intptr_t& answer);

#endif
