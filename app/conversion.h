#ifndef TOLVANE_CONVERSION_H
#define TOLVANE_CONVERSION_H

// Conversion paused and resumed: by the tray menu, by the session's lock,
// and for good at exit. Main thread only.

#include <windows.h>

// The hook goes first; then the keys the program holds down are released.
// The main thread sends only while the program's hook is away, so that no
// wait of the script thread inside SendInput can depend on it.
void pauseConversion();
// The hook comes back, and the script is told of the releases it missed.
void resumeConversion();

// WM_WTSSESSION_CHANGE: conversion pauses while the session is locked, and
// resumes at unlock if it was active. On the secure desktop the system may
// refuse the releases: they are sent again at unlock.
void startSessionWatch();
void onSessionChange(WPARAM change);

#endif
