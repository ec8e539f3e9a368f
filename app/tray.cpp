// The tray icon and its popup menu, the program's only user interface.

#include "app/tray.h"

#include "app/app.h"
#include "app/conversion.h"
#include "app/window.h"
#include "capture/hook.h"
#include "resources/resource.h"

#include "app/texts.h"

// The shell may refuse the icon while it starts (at logon, say): it is asked
// again every retry period until the attempts run out, 10 s in all.
constexpr UINT trayRetryPeriod = 500;
constexpr int trayRetryAttempts = 20;
static int trayAttemptsLeft = 0;

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the Vista size on 64-bit Windows");

// What identifies the icon; enough for its removal.
static NOTIFYICONDATAW trayIconKey() {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = mainWindow;
  data.uID = TRAY_ICON_ID;
  return data;
}

static NOTIFYICONDATAW trayIconData() {
  NOTIFYICONDATAW data = trayIconKey();
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
  data.hIcon = LoadIconW(appInstance, MAKEINTRESOURCEW(conversionActive ? IDI_ACTIVE : IDI_PAUSED));
  lstrcpynW(data.szTip, programName, ARRAYSIZE(data.szTip));
  return data;
}

bool addTrayIcon() {
  NOTIFYICONDATAW data = trayIconData();
  return Shell_NotifyIconW(NIM_ADD, &data);
}

bool updateTrayIcon() {
  NOTIFYICONDATAW data = trayIconData();
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

void removeTrayIcon() {
  NOTIFYICONDATAW data = trayIconKey();
  Shell_NotifyIconW(NIM_DELETE, &data);
}

// A shell that announces itself while our icon is still there refuses the
// addition; the icon is then brought up to date instead.
static bool placeTrayIcon() { return addTrayIcon() || updateTrayIcon(); }

void startTrayIcon() {
  if (placeTrayIcon()) {
    KillTimer(mainWindow, TRAY_RETRY_TIMER);  // a retry under way is over
    return;
  }
  trayAttemptsLeft = trayRetryAttempts;
  SetTimer(mainWindow, TRAY_RETRY_TIMER, trayRetryPeriod, NULL);
}

// With no icon there is no way to pause or exit: the program ends as the exit
// item ends it. The hook goes first, so that the box can be answered with the
// keyboard.
static void giveUpTrayIcon() {
  pauseConversion();
  MessageBoxW(NULL, trayIconFailureText, programName, MB_OK);
  DestroyWindow(mainWindow);
}

void retryTrayIcon() {
  if (placeTrayIcon()) {
    KillTimer(mainWindow, TRAY_RETRY_TIMER);
  } else if (--trayAttemptsLeft <= 0) {
    KillTimer(mainWindow, TRAY_RETRY_TIMER);
    giveUpTrayIcon();
  }
}

// Every item goes before the one whose command is 0; as none has command 0,
// each goes to the end. The separators therefore carry commands too.
static void appendMenuItem(HMENU menu, UINT type, const wchar_t* text, UINT command, UINT state) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
  info.fType = type;
  info.fState = state;
  info.wID = command;
  info.dwTypeData = const_cast<wchar_t*>(text);
  InsertMenuItemW(menu, 0, FALSE, &info);
}

static HMENU createTrayMenu() {
  HMENU menu = CreatePopupMenu();
  appendMenuItem(menu, MFT_STRING, closeMenuText, ID_CLOSE_MENU, 0);
  appendMenuItem(menu, MFT_SEPARATOR, NULL, 2, 0);
  appendMenuItem(menu, MFT_STRING, pauseConversionText, ID_PAUSE_CONVERSION, conversionActive ? 0 : MFS_CHECKED);
  appendMenuItem(menu, MFT_SEPARATOR, NULL, 4, 0);
  appendMenuItem(menu, MFT_STRING, exitText, ID_EXIT, 0);
  return menu;
}

static void toggleConversion() {
  if (conversionActive)
    pauseConversion();
  else
    resumeConversion();
  updateTrayIcon();
}

// mainWindow is not brought to the foreground: the user's application stays
// there, for the injected keys and the IME functions.
void showTrayMenu() {
  POINT pointer = {};
  GetCursorPos(&pointer);
  HMENU menu = createTrayMenu();
  const UINT command = TrackPopupMenu(menu, TPM_RETURNCMD, pointer.x, pointer.y, 0, mainWindow, NULL);
  DestroyMenu(menu);
  if (command == ID_PAUSE_CONVERSION) toggleConversion();
  if (command == ID_EXIT) DestroyWindow(mainWindow);
}
