#include "capture/hook.h"

#include "app/app.h"
#include "capture/keyevent.h"
#include "synthesis/synthesis.h"

HHOOK keyboardHook = NULL;
bool conversionActive = false;

// The system waits for this on every key event of the desktop: it only builds
// the record and pushes it, with no allocation, lock or wait.
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode < 0) return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (isOwnInjection(sendingInput.load(std::memory_order_relaxed), key->flags, key->dwExtraInfo))
    return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  pushKeyEvent(keyEventFromHook(wParam, key->vkCode, key->scanCode, key->flags, timeGetTime()));
  return 1;  // withheld from later hooks and every application
}

// A failed installation leaves keyboardHook empty and conversion shown as
// active; pausing and resuming tries again.
void installKeyboardHook() {
  if (!keyboardHook) keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, appInstance, 0);
  conversionActive = true;
}

void removeKeyboardHook() {
  if (keyboardHook) UnhookWindowsHookEx(keyboardHook);  // result ignored: forgotten anyway
  keyboardHook = NULL;
  conversionActive = false;
}
