#include "capture/hook.h"

#include "capture/keyevent.h"
#include "capture/own_injection.h"

HHOOK keyboardHook = NULL;
bool conversionActive = false;
static HINSTANCE hookModule = NULL;  // the module that holds keyboardHookProc

// Keyboard events counted two ways, both on the main thread: those the hook
// was handed, passed or withheld, and the keyboard's raw input. Only raw
// input with no hook call to match it shows keys that bypassed the hook.
static uint64_t hookKeyCount = 0;
static uint64_t rawKeyCount = 0;
static DWORD rawLastTime = 0;  // GetTickCount's clock
static uint64_t hookAtLastCheck = 0;
static uint64_t rawAtLastCheck = 0;

// The keys the hook withheld as pressed and has not yet seen released, by
// virtual key, each with the scan code it came with. Main thread only.
static bool withheldDown[256];
static uint32_t withheldScan[256];

// Raw input newer than this may still be waiting for its turn at the hook.
constexpr DWORD hookAnswerSlack = 1000;

// The system waits for this on every key event of the desktop: it only builds
// the record and pushes it, with no allocation, lock or wait.
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode < 0) return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  ++hookKeyCount;  // for every event, passed ones included
  const KeyEvent event = keyEventFromHook(wParam, key->vkCode, key->scanCode, key->flags, timeGetTime());
  // Wine reports a KEYEVENTF_UNICODE release without LLKHF_UP: the message tells.
  const bool up = event.keyUp || (key->flags & LLKHF_UP);
  if (isOwnInjectionNow(key->flags, key->dwExtraInfo, up))
    return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  withheldDown[key->vkCode & 0xFF] = !event.keyUp;
  withheldScan[key->vkCode & 0xFF] = static_cast<uint32_t>(event.scanCode);
  pushKeyEvent(event);
  return 1;  // withheld from later hooks and every application
}

// The counts start afresh with every installation: what came while the hook
// was away is no evidence against the new one.
static void startHookCounts() {
  hookAtLastCheck = hookKeyCount;
  rawAtLastCheck = rawKeyCount;
}

// Capture resumes after a gap in which releases may have been missed: the
// script is told of the release of every key it last saw pressed, so that
// what it believes matches the keyboard. A key that is really still held
// comes back with the keyboard's repeat.
static void releaseWithheldKeys() {
  const uint32_t now = timeGetTime();
  for (uint32_t vk = 0; vk < 256; ++vk) {
    if (!withheldDown[vk]) continue;
    withheldDown[vk] = false;
    pushKeyEvent(KeyEvent{vk, withheldScan[vk], 1, now});
  }
}

// A failed installation leaves keyboardHook empty and conversion shown as
// active; pausing and resuming tries again.
void installKeyboardHook(HINSTANCE module) {
  hookModule = module;
  if (!keyboardHook) keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  startHookCounts();
  releaseWithheldKeys();
  conversionActive = true;
}

void removeKeyboardHook() {
  if (keyboardHook) UnhookWindowsHookEx(keyboardHook);  // result ignored: forgotten anyway
  keyboardHook = NULL;
  conversionActive = false;
}

// The new hook goes in before the old one comes out, so that no key slips by
// uncaptured meanwhile. It goes ahead of every hook installed after the old
// one, which then no longer sees keys first: only evidence justifies that.
static void reinstallKeyboardHook() {
  HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  if (!fresh) return;  // the old handle stays; the next check tries again
  UnhookWindowsHookEx(keyboardHook);
  keyboardHook = fresh;
  releaseWithheldKeys();
}

// WM_INPUT goes on to DefWindowProcW, which frees what the system kept for it.
static LRESULT CALLBACK keyboardWatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUT) {
    ++rawKeyCount;
    rawLastTime = static_cast<DWORD>(GetMessageTime());
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the calling thread receives the keyboard's raw
// input, also while another program has the focus (RIDEV_INPUTSINK). Only the
// keyboard is registered: the mouse says nothing about the keyboard hook.
void watchKeyboardInput(HINSTANCE module) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = keyboardWatchProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = L"TolvaneKeyboardWatch";
  RegisterClassExW(&windowClass);
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, module, NULL);
  RAWINPUTDEVICE keyboard = {0x01, 0x06, RIDEV_INPUTSINK, window};  // generic desktop, keyboard
  RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
}

// Keys reached the system and none reached the hook since the last check:
// the hook is gone. Keys that the hook did see show it alive, even when it
// saw fewer than the raw input (a later hook may withhold some from us).
void checkKeyboardHook() {
  if (!keyboardHook) return;  // paused: nothing to watch
  if (rawKeyCount == rawAtLastCheck) {
    hookAtLastCheck = hookKeyCount;
    return;
  }
  if (GetTickCount() - rawLastTime < hookAnswerSlack) return;  // judged next time
  const bool bypassed = hookKeyCount == hookAtLastCheck;
  startHookCounts();
  if (bypassed) reinstallKeyboardHook();
}
