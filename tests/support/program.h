#ifndef TOLVANE_SUPPORT_PROGRAM_H
#define TOLVANE_SUPPORT_PROGRAM_H

// tolvane.exe from outside, as its user and its shell reach it: its hidden
// window, its tray menu and its message boxes, by the process they belong to.

#include <windows.h>

#include <string>

HWND programWindow(DWORD processId);  // the hidden window
HWND programMenu(DWORD processId);    // the visible popup menu
HWND programBox(DWORD processId);     // a message box captioned with the program's name
std::wstring boxText(HWND box);

// The shell's callback for a mouse event on the icon.
void postTrayCallback(HWND window, UINT mouseMessage);

// Menu items by the number of Down keys that reach them from the top.
constexpr int closeItem = 1;
constexpr int pauseItem = 2;
constexpr int exitItem = 3;

// Keys posted to an open menu: `downs` times Down, then Return.
void chooseMenuItem(HWND menu, int downs);
void closeMenu(HWND menu);  // Escape

#endif
