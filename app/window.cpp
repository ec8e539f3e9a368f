// The hidden main window and its procedure: one function per message.

#include "app/window.h"

#include "app/app.h"
#include "app/conversion.h"
#include "app/texts.h"
#include "app/tray.h"
#include "capture/hook.h"
#include "resources/resource.h"
#include "script/failure_texts.h"

HWND mainWindow = NULL;
int programExitCode = 0;


// Sent by the shell to every top-level window when it has (re)started, with
// every tray icon lost. Zero until registered.
static UINT taskbarCreatedMessage = 0;

static void registerMainWindowClass() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = appInstance;
  windowClass.hIcon = LoadIconW(appInstance, MAKEINTRESOURCEW(IDI_ACTIVE));
  windowClass.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"Tolvane";
  if (!RegisterClassExW(&windowClass)) throw windowClassFailureText;
}

// The shell's announcement also reaches a program running elevated. The
// window's own filter came with Windows 7, so it is looked up; Vista has only
// the process's, which lets the message through to every window.
static void allowMessageFromLowerRights(UINT message) {
  using WindowFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
  if (found)
    reinterpret_cast<WindowFilter>(reinterpret_cast<void*>(found))(mainWindow, message, MSGFLT_ALLOW, NULL);
  else
    ChangeWindowMessageFilter(message, MSGFLT_ADD);
}

// Without the window there would be no tray icon and no way to end the
// program, so its failures are thrown.
void createMainWindow() {
  registerMainWindowClass();
  taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
  mainWindow = CreateWindowExW(0, L"Tolvane", L"Tolvane", WS_OVERLAPPEDWINDOW, 300, 300, 300, 300, NULL, NULL,
                               appInstance, NULL);
  if (!mainWindow) throw windowFailureText;
  if (taskbarCreatedMessage) allowMessageFromLowerRights(taskbarCreatedMessage);
  ShowWindow(mainWindow, SW_SHOW);
  ShowWindow(mainWindow, SW_HIDE);
  startSessionWatch();
}

static void onDestroy() {
  stopSessionWatch();
  removeTrayIcon();
  PostQuitMessage(0);
}

static void onTimer(WPARAM timer) {
  if (timer == TRAY_RETRY_TIMER) retryTrayIcon();
  if (timer == HOOK_CHECK_TIMER) checkKeyboardHook();
  if (timer == SESSION_RETRY_TIMER) retrySessionWatch();
}

// As the exit item, with the script's code.
static void onScriptExit(WPARAM code) {
  programExitCode = static_cast<int>(code);
  DestroyWindow(mainWindow);
}

// The script thread is stopped for good, perhaps in the middle of anything:
// the process cannot go on. The keys come back first, then the box tells.
static void onScriptCrash(WPARAM exceptionCode) {
  pauseConversion();
  stopSessionWatch();
  removeTrayIcon();
  MessageBoxW(NULL, reinterpret_cast<const wchar_t*>(otherFailureText), programName, MB_OK);
  ExitProcess(static_cast<UINT>(exceptionCode));
}

// The shell reports mouse events on the icon in its first version's form:
// the mouse message in lParam. The menu opens as a button goes down.
static void onTrayCallback(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_RBUTTONDOWN) showTrayMenu();
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (taskbarCreatedMessage && message == taskbarCreatedMessage) {
    startTrayIcon();
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      onDestroy();
      break;
    case WM_CLOSE:
      return 0;  // only the exit item ends the program
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case WM_WTSSESSION_CHANGE:
      onSessionChange(wParam);
      return 0;
    case TRAY_CALLBACK_MESSAGE:
      onTrayCallback(lParam);
      break;
    case SCRIPT_EXIT_MESSAGE:
      onScriptExit(wParam);
      return 0;
    case SCRIPT_CRASH_MESSAGE:
      onScriptCrash(wParam);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
