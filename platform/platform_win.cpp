// The portable core's system services, with real Win32 calls.

#include <windows.h>
#include <imm.h>

#include "platform/platform.h"

uint32_t platformTime() { return timeGetTime(); }

// Manual-reset: a stop of the script ends its sleep, and any sleep that
// begins before the next script runs.
static const HANDLE sleepCut = CreateEventW(NULL, TRUE, FALSE, NULL);

void platformSleep(uint32_t milliseconds) { WaitForSingleObject(sleepCut, milliseconds); }

void platformWakeSleeper() { SetEvent(sleepCut); }

void platformRearmSleeper() { ResetEvent(sleepCut); }

// char16_t and wchar_t are both UTF-16 code units on Windows.
void platformShowFailure(const char16_t* text) {
  MessageBoxW(NULL, reinterpret_cast<const wchar_t*>(text), L"Tolvane", MB_OK);
}

void platformDebugOutput(const char16_t* text) { OutputDebugStringW(reinterpret_cast<const wchar_t*>(text)); }

void platformEndProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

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

bool platformSendMouseInput(const MouseInput& mouse, uintptr_t extraInfo) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = mouse.dx;
  input.mi.dy = mouse.dy;
  input.mi.mouseData = mouse.mouseData;
  input.mi.dwFlags = mouse.dwFlags;
  input.mi.time = 0;
  input.mi.dwExtraInfo = extraInfo;
  return SendInput(1, &input, sizeof input) == 1;
}

ScreenArea platformVirtualScreen() {
  return ScreenArea{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool platformPointerPosition(int32_t& x, int32_t& y) {
  POINT pointer;
  if (!GetCursorPos(&pointer)) return false;
  x = pointer.x;
  y = pointer.y;
  return true;
}

uint16_t platformVirtualKeyOfScanCode(uint8_t scanCode) {
  return static_cast<uint16_t>(MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK_EX));
}

bool platformNumLockOn() { return GetKeyState(VK_NUMLOCK) & 1; }

// Auto-reset: SetEvent wakes one wait, or the next one when none is under
// way; it never blocks, so the hook may call it. Vista has it.
static const HANDLE inputEvent = CreateEventW(NULL, FALSE, FALSE, NULL);

void platformWaitForInput(uint32_t milliseconds) { WaitForSingleObject(inputEvent, milliseconds); }

void platformWakeInputWaiter() { SetEvent(inputEvent); }

void platformKeyGateOpened() {}  // the hook reads the gate itself

// The foreground window's thread answers for its IME window. A hung one
// would hold the script thread, and with it every key of the desktop, for as
// long as it hangs: past the limit, or at once when the system already
// counts it as hung, there is no answer, as from no IME window at all.
constexpr UINT imeAnswerLimit = 200;  // ms

// With no foreground window there is no IME window to ask. A window that is
// gone fails as one that does not answer in time does.
bool platformImeRequest(uint32_t request, intptr_t lParam, intptr_t& answer) {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return false;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(ImmGetDefaultIMEWnd(foreground), WM_IME_CONTROL, request, lParam, SMTO_ABORTIFHUNG,
                           imeAnswerLimit, &result))
    return false;
  answer = static_cast<intptr_t>(result);
  return true;
}

// The foreground watch's callback and its hook; on the watching thread only.
static void (*foregroundChange)(uintptr_t window, uint32_t processId) = nullptr;
static HWINEVENTHOOK foregroundHook = NULL;

static void reportForeground(HWND window) {
  DWORD processId = 0;
  if (window) GetWindowThreadProcessId(window, &processId);
  foregroundChange(reinterpret_cast<uintptr_t>(window), processId);
}

// Out of context, the system posts each notice to the thread that set the
// hook and its message loop makes this call there. Wine 8 sends none: there
// the answer stays the one taken at the start.
static void CALLBACK onForegroundEvent(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
  reportForeground(window);
}

// The hook is set before the current window is taken, so that a change in
// between still comes as a notice. A hook that cannot be set leaves the
// answer as taken now.
void platformWatchForeground(void (*onChange)(uintptr_t window, uint32_t processId)) {
  foregroundChange = onChange;
  if (!foregroundHook)
    foregroundHook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, NULL, onForegroundEvent, 0,
                                     0, WINEVENT_OUTOFCONTEXT);
  reportForeground(GetForegroundWindow());
}

// UTF-8 of UTF-16 text into a buffer that always has room for it; unpaired
// surrogates become U+FFFD.
static uint32_t utf8Into(const wchar_t* text, int length, char* buffer) {
  if (length <= 0) return 0;
  return static_cast<uint32_t>(
      WideCharToMultiByte(CP_UTF8, 0, text, length, buffer, static_cast<int>(foregroundNameSize), NULL, NULL));
}

// PROCESS_QUERY_LIMITED_INFORMATION is granted for other users' and elevated
// processes too; protected ones refuse it. The image's path may be longer
// than MAX_PATH, up to the system's limit of 32767 units: the buffer is
// static, on the watching thread only.
bool platformWindowNames(uintptr_t window, uint32_t processId, ForegroundNames& names) {
  static wchar_t path[32768];
  wchar_t className[257];  // 256 and the NUL
  const int classLength = GetClassNameW(reinterpret_cast<HWND>(window), className, 257);
  if (classLength <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return false;
  DWORD pathLength = 32768;
  const BOOL named = QueryFullProcessImageNameW(process, 0, path, &pathLength);
  CloseHandle(process);
  if (!named) return false;
  const wchar_t* file = path + pathLength;
  while (file > path && file[-1] != L'\\') --file;
  names.programLength = utf8Into(file, static_cast<int>(path + pathLength - file), names.program);
  names.classLength = utf8Into(className, classLength, names.windowClass);
  return names.programLength > 0 && names.classLength > 0;
}
