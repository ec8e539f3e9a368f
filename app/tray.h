#ifndef TOLVANE_TRAY_H
#define TOLVANE_TRAY_H

// The tray icon of mainWindow and its popup menu. Main thread only.

#include <windows.h>

constexpr UINT TRAY_CALLBACK_MESSAGE = WM_APP + 1;  // 0x8001
constexpr UINT TRAY_ICON_ID = 1;

constexpr UINT ID_CLOSE_MENU = 1;
constexpr UINT ID_PAUSE_CONVERSION = 3;
constexpr UINT ID_EXIT = 5;

// Each returns the shell's answer. The icon is that of the current state:
// IDI_ACTIVE while conversion is active, IDI_PAUSED while it is paused.
bool addTrayIcon();
bool updateTrayIcon();
void removeTrayIcon();

// Puts the icon in the tray, now or by retrying on TRAY_RETRY_TIMER; used at
// start-up and whenever the shell has restarted.
void startTrayIcon();
void retryTrayIcon();

void showTrayMenu();

#endif
