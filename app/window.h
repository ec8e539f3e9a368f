#ifndef TOLVANE_WINDOW_H
#define TOLVANE_WINDOW_H

// The hidden main window: it owns the tray icon and its timers, and its
// message loop serves the keyboard hook.

#include <windows.h>

// Timers of mainWindow, by id.
constexpr UINT_PTR TRAY_RETRY_TIMER = 1;
constexpr UINT_PTR HOOK_CHECK_TIMER = 2;
constexpr UINT hookCheckPeriod = 2000;  // ms

// Registers the class "Tolvane" and creates mainWindow, shown and hidden at
// once. Throws windowClassFailureText or windowFailureText.
void createMainWindow();
LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
