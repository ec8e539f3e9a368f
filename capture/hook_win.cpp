#include "capture/hook.h"

#include "capture/keyevent.h"
#include "capture/own_injection.h"

HHOOK keyboardHook = NULL;
bool conversionActive = false;
static HINSTANCE hookModule = NULL;  // the module that holds keyboardHookProc

// On GetTickCount's clock, as the hook's events and GetLastInputInfo are.
static DWORD hookLastRan = 0;     // time of the last event the hook was handed
static DWORD inputLastJudged = 0; // last input time that checkKeyboardHook judged

// Input newer than this may still be waiting for its turn at the hook.
constexpr DWORD hookAnswerSlack = 1000;

// The system waits for this on every key event of the desktop: it only builds
// the record and pushes it, with no allocation, lock or wait.
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode < 0) return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  hookLastRan = key->time;  // for every event, passed ones included
  if (isOwnInjectionNow(key->flags, key->dwExtraInfo))
    return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  pushKeyEvent(keyEventFromHook(wParam, key->vkCode, key->scanCode, key->flags, timeGetTime()));
  return 1;  // withheld from later hooks and every application
}

// A failed installation leaves keyboardHook empty and conversion shown as
// active; pausing and resuming tries again.
void installKeyboardHook(HINSTANCE module) {
  hookModule = module;
  if (!keyboardHook) keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  conversionActive = true;
}

void removeKeyboardHook() {
  if (keyboardHook) UnhookWindowsHookEx(keyboardHook);  // result ignored: forgotten anyway
  keyboardHook = NULL;
  conversionActive = false;
}

// The new hook goes in before the old one comes out, so that no key slips by
// uncaptured meanwhile. Mouse input also counts as input the hook has not
// seen; the reinstallation it then causes is harmless.
static void reinstallKeyboardHook() {
  HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  if (!fresh) return;  // the old handle stays; the next check tries again
  UnhookWindowsHookEx(keyboardHook);
  keyboardHook = fresh;
}

void checkKeyboardHook() {
  if (!keyboardHook) return;  // paused: nothing to watch
  LASTINPUTINFO input = {sizeof input, 0};
  if (!GetLastInputInfo(&input)) return;
  if (GetTickCount() - input.dwTime < hookAnswerSlack) return;  // judged next time
  if (input.dwTime == inputLastJudged) return;
  inputLastJudged = input.dwTime;
  if (static_cast<LONG>(input.dwTime - hookLastRan) > 0) reinstallKeyboardHook();
}
