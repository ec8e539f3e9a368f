#ifndef TOLVANE_CONVERSION_H
#define TOLVANE_CONVERSION_H

// Conversion paused and resumed: by the tray menu, by the session's lock,
// and for good at the end. Main thread only.

#include <windows.h>

// The script's sends stop, the hook goes, and then the keys the program
// holds down are released. The main thread sends only releases, marked so
// that the program's hook lets them pass; no wait of the script thread
// inside SendInput can depend on them.
void pauseConversion();
// The hook comes back, the script is told of the releases it missed, and it
// may send again.
void resumeConversion();

// WM_WTSSESSION_CHANGE: conversion pauses while the session is locked, and
// resumes at unlock if it was active. The unlock releases the held keys as a
// pause does (the secure desktop may have refused them, or no lock notice
// came before). The system may refuse the registration while its session
// services start (at logon): it is asked again every sessionRetryPeriod.
void startSessionWatch();
void retrySessionWatch();
void stopSessionWatch();  // before the window is destroyed
void onSessionChange(WPARAM change);

// The end of the process, after the releases: by this thread, or by the
// script thread when it is inside SendInput with a press that raced them
// (it then sends that key's release first). Meanwhile messages are served,
// for hook calls still on their way, up to a limit.
[[noreturn]] void endProcess(int code);

#endif
