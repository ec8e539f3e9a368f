// The portable core's system services, with real Win32 calls.

#include <windows.h>
#include <imm.h>

#include "platform/platform.h"

uint32_t platformTime() { return timeGetTime(); }

void platformSleep(uint32_t milliseconds) { Sleep(milliseconds); }

// char16_t and wchar_t are both UTF-16 code units on Windows.
void platformShowFailure(const char16_t* text) {
  MessageBoxW(NULL, reinterpret_cast<const wchar_t*>(text), L"Tolvane", MB_OK);
}

bool platformSendKeyInput(const KeyInput& key, uintptr_t extraInfo) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key.wVk;
  input.ki.wScan = key.wScan;
  input.ki.dwFlags = key.dwFlags;
  input.ki.time = 0;  // the system stamps the event
  input.ki.dwExtraInfo = extraInfo;
  return SendInput(1, &input, sizeof input) == 1;  // returns after the hooks have run
}

// Auto-reset: SetEvent wakes one wait, or the next one when none is under
// way; it never blocks, so the hook may call it. Vista has it.
static const HANDLE inputEvent = CreateEventW(NULL, FALSE, FALSE, NULL);

void platformWaitForInput(uint32_t milliseconds) { WaitForSingleObject(inputEvent, milliseconds); }

void platformWakeInputWaiter() { SetEvent(inputEvent); }

// The foreground window's thread answers for its IME window. A hung one
// would hold the script thread, and with it every key of the desktop, for as
// long as it hangs: past the limit, or at once when the system already
// counts it as hung, the answer is 0, as from no IME window at all.
constexpr UINT imeAnswerLimit = 200;  // ms

// Neither handle is tested: with no foreground window, or no IME window, the
// message goes nowhere and the answer is 0.
intptr_t platformImeControl(uint32_t request, intptr_t lParam) {
  HWND imeWindow = ImmGetDefaultIMEWnd(GetForegroundWindow());
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(imeWindow, WM_IME_CONTROL, request, lParam, SMTO_ABORTIFHUNG, imeAnswerLimit, &answer))
    return 0;
  return static_cast<intptr_t>(answer);
}
