#include "capture/hook.h"

#include "capture/hook_health.h"
#include "capture/key_routes.h"
#include "capture/keyevent.h"
#include "capture/mouse_capture.h"
#include "capture/own_injection.h"
#include "capture/passer.h"

HHOOK keyboardHook = NULL;
HHOOK mouseHook = NULL;
bool conversionActive = false;
static HINSTANCE hookModule = NULL;  // the module that holds keyboardHookProc

// Keyboard events counted two ways, both on the main thread: those the hook
// was handed, passed or withheld, and the keyboard's raw input. Only raw
// input with no hook call to match it shows keys that bypassed the hook.
static uint64_t hookKeyCount = 0;
static uint64_t rawKeyCount = 0;
static HookWatch hookWatch;
static bool probeSeen = false;  // since the last probe was sent

// The same for the mouse's buttons and wheels; a move says nothing.
static uint64_t hookButtonCount = 0;
static uint64_t rawButtonCount = 0;
static HookWatch mouseWatch;
static bool mouseProbeSeen = false;

static HANDLE passerWake = NULL;  // auto-reset: events were handed to the passer

static DWORD WINAPI passerThread(LPVOID) {
  for (;;) {
    WaitForSingleObject(passerWake, INFINITE);
    sendHandedOverEvents();
  }
}

// The thread is never waited for: it waits for work until the process ends.
static void startPasser() {
  if (passerWake) return;
  passerWake = CreateEventW(NULL, FALSE, FALSE, NULL);
  if (!passerWake) return;
  HANDLE thread = CreateThread(NULL, 0, passerThread, NULL, 0, NULL);
  if (thread) CloseHandle(thread);
}

// A user's event that would pass while the passer still has older ones to
// send goes after them; with no room it passes at once.
static bool passAfterThePasser(const KeyEvent& event) {
  if (!passerWake || !passerBehind() || !handOverToPasser(&event, 1)) return false;
  SetEvent(passerWake);
  return true;
}

// The system waits for this on every key event of the desktop: it only builds
// the record and routes it, with no allocation, lock or wait. The probe
// passes and is never the script's.
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode < 0) return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  ++hookKeyCount;  // for every event, passed ones included
  if (isHookProbe(key->vkCode, key->flags, key->dwExtraInfo)) {
    probeSeen = true;
    return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  }
  // The event's release comes from the message: Wine reports a
  // KEYEVENTF_UNICODE release without LLKHF_UP.
  const KeyEvent event = keyEventFromHook(wParam, key->vkCode, key->scanCode, key->flags, timeGetTime());
  if (seeOwnInjection(key->flags, key->dwExtraInfo, event.keyUp))
    return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
  if (!keyRoutePasses(routeKeyEvent(event))) return 1;  // withheld from later hooks and every application
  if (passAfterThePasser(event)) return 1;
  return CallNextHookEx(keyboardHook, nCode, wParam, lParam);
}

// A move goes on before anything else is looked at: the pointer never waits.
// The probe is withheld: it is a wheel's turn of nothing.
LRESULT CALLBACK mouseHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode < 0) return CallNextHookEx(mouseHook, nCode, wParam, lParam);
  const MSLLHOOKSTRUCT* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
  switch (
      judgeMouseMessage(wParam, mouse->mouseData, mouse->pt.x, mouse->pt.y, mouse->flags, mouse->dwExtraInfo)) {
    case MouseVerdict::move:
      break;
    case MouseVerdict::passes:
      ++hookButtonCount;
      break;
    case MouseVerdict::withheld:
      ++hookButtonCount;
      return 1;  // withheld from later hooks and every application
    case MouseVerdict::probe:
      ++hookButtonCount;
      mouseProbeSeen = true;
      return 1;
  }
  return CallNextHookEx(mouseHook, nCode, wParam, lParam);
}

// The counts start afresh with every installation: what came while the hook
// was away is no evidence against the new one. Nor is the place where the
// pointer was last seen: it may have moved meanwhile.
static void startHookCounts() { restartHookWatch(hookWatch, rawKeyCount, hookKeyCount); }
static void startMouseCounts() {
  restartHookWatch(mouseWatch, rawButtonCount, hookButtonCount);
  forgetPointerPlace();
}

// A failed installation leaves keyboardHook empty and conversion shown as
// active; pausing and resuming tries again. The mouse hook comes and goes
// with the keyboard's.
void installKeyboardHook(HINSTANCE module) {
  hookModule = module;
  startPasser();
  if (!keyboardHook) keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  if (!mouseHook) mouseHook = SetWindowsHookExW(WH_MOUSE_LL, mouseHookProc, hookModule, 0);
  startHookCounts();
  startMouseCounts();
  releaseQueuedKeys();
  conversionActive = true;
}

void removeKeyboardHook() {
  if (keyboardHook) UnhookWindowsHookEx(keyboardHook);  // result ignored: forgotten anyway
  if (mouseHook) UnhookWindowsHookEx(mouseHook);
  keyboardHook = NULL;
  mouseHook = NULL;
  conversionActive = false;
}

// The new hook goes in before the old one comes out, so that no key slips by
// uncaptured meanwhile. It goes ahead of every hook installed after the old
// one, which then no longer sees keys first: only the unanswered probe
// justifies that.
static void reinstallKeyboardHook() {
  HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule, 0);
  if (!fresh) return;  // the old handle stays; the next checks try again
  UnhookWindowsHookEx(keyboardHook);
  keyboardHook = fresh;
  startHookCounts();
  releaseQueuedKeys();
}

static void reinstallMouseHook() {
  HHOOK fresh = SetWindowsHookExW(WH_MOUSE_LL, mouseHookProc, hookModule, 0);
  if (!fresh) return;
  if (mouseHook) UnhookWindowsHookEx(mouseHook);
  mouseHook = fresh;
  startMouseCounts();
  releaseQueuedKeys();
}

// The main thread may send while its own hook is installed: it waits for no
// other thread, and the system runs the hook on this thread meanwhile.
static void sendHookProbe() {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = hookProbeKey;
  input.ki.dwFlags = KEYEVENTF_KEYUP;
  input.ki.dwExtraInfo = hookProbeMarker;
  probeSeen = false;
  SendInput(1, &input, sizeof input);
}

static void sendMouseProbe() {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;  // a delta of 0
  input.mi.dwExtraInfo = hookProbeMarker;
  mouseProbeSeen = false;
  SendInput(1, &input, sizeof input);
}

// The mouse's raw input counts only for a button or a wheel, as only those
// reach the hook's count.
static void countRawInput(LPARAM lParam) {
  RAWINPUT input;
  UINT size = sizeof input;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1))
    return;
  if (input.header.dwType == RIM_TYPEKEYBOARD)
    ++rawKeyCount;
  else if (input.header.dwType == RIM_TYPEMOUSE && input.data.mouse.usButtonFlags != 0)
    ++rawButtonCount;
}

// WM_INPUT goes on to DefWindowProcW, which frees what the system kept for it.
static LRESULT CALLBACK keyboardWatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUT) countRawInput(lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the calling thread receives the raw input of the
// keyboard and the mouse, also while another program has the focus
// (RIDEV_INPUTSINK).
void watchKeyboardInput(HINSTANCE module) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = keyboardWatchProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = L"TolvaneKeyboardWatch";
  RegisterClassExW(&windowClass);
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, module, NULL);
  RAWINPUTDEVICE devices[] = {{0x01, 0x06, RIDEV_INPUTSINK, window},   // generic desktop, keyboard
                              {0x01, 0x02, RIDEV_INPUTSINK, window}};  // mouse
  RegisterRawInputDevices(devices, 2, sizeof devices[0]);
}

static void checkMouseHook() {
  switch (judgeKeyboardHook(mouseWatch, rawButtonCount, hookButtonCount, mouseProbeSeen)) {
    case HookVerdict::sendProbe:
      sendMouseProbe();
      break;
    case HookVerdict::reinstall:
      reinstallMouseHook();
      break;
    case HookVerdict::alive:
      break;
  }
}

void checkKeyboardHook() {
  if (!keyboardHook) return;  // paused: nothing to watch
  switch (judgeKeyboardHook(hookWatch, rawKeyCount, hookKeyCount, probeSeen)) {
    case HookVerdict::sendProbe:
      sendHookProbe();
      break;
    case HookVerdict::reinstall:
      reinstallKeyboardHook();
      break;
    case HookVerdict::alive:
      break;
  }
  checkMouseHook();
}

// While the passer is short of room for a whole ring, the due time is put
// off a little: it catches up within milliseconds.
DWORD busyScriptDue() {
  if (!passerWake) return INFINITE;
  const uint32_t due = busyPassDue(timeGetTime());
  return due == 0 && passerRoom() < keyEventRingSize ? 10 : due;
}

void passBusyScriptsEvents() {
  if (busyScriptDue() != 0) return;
  KeyEvent passed[keyEventRingSize];
  const uint32_t count = passWaitingEvents(timeGetTime(), passed);
  if (count > 0 && handOverToPasser(passed, count)) SetEvent(passerWake);
}
