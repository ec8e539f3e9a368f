#ifndef TOLVANE_WINDOW_H
#define TOLVANE_WINDOW_H

// The hidden main window: it owns the tray icon and its timers, and its
// message loop serves the keyboard hook.

#include <windows.h>

// Timers of mainWindow, by id.
constexpr UINT_PTR TRAY_RETRY_TIMER = 1;
constexpr UINT_PTR HOOK_CHECK_TIMER = 2;
constexpr UINT hookCheckPeriod = 2000;  // ms
constexpr UINT_PTR SESSION_RETRY_TIMER = 3;
constexpr UINT sessionRetryPeriod = 5000;  // ms

// Posted by the script thread: the script ended the program (os.exit, a
// panic), wParam its exit code; the script thread crashed, wParam the
// exception's code.
constexpr UINT SCRIPT_EXIT_MESSAGE = WM_APP + 2;
constexpr UINT SCRIPT_CRASH_MESSAGE = WM_APP + 3;

// Registers the class "Tolvane" and creates mainWindow, shown and hidden at
// once. Throws windowClassFailureText or windowFailureText.
void createMainWindow();
LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
