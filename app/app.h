#ifndef TOLVANE_APP_H
#define TOLVANE_APP_H

// Process-wide handles of the application shell. Main thread only.

#include <windows.h>

extern HINSTANCE appInstance;  // set by WinMain before anything else runs
extern HWND mainWindow;        // the hidden window that owns the tray icon
extern int programExitCode;    // 0 unless the script ended the program with another

#endif
