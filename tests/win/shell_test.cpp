// The shell's window and menu in-process, where the outside cannot look: the
// failures of the window's creation, and the menu's items as built.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/texts.h"
#include "app/tray.h"
#include "app/window.h"
#include "capture/hook.h"

HINSTANCE appInstance = GetModuleHandleW(NULL);

namespace {

HHOOK creationRefusal = NULL;

// Refuses the creation of every window of this thread.
LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(creationRefusal, code, wParam, lParam);
}

std::wstring thrownBy(void (*operation)()) {
  try {
    operation();
  } catch (const wchar_t* text) {
    return text;
  }
  return L"(nothing thrown)";
}

// The window's failures come first: once the class is registered, a second
// registration fails, and unregistering it lets the window be made.
TEST(MainWindow, FailuresAreThrownAsTexts) {
  creationRefusal = SetWindowsHookExW(WH_CBT, refuseCreation, NULL, GetCurrentThreadId());
  ASSERT_TRUE(creationRefusal);
  EXPECT_EQ(thrownBy(createMainWindow), std::wstring(windowFailureText));
  UnhookWindowsHookEx(creationRefusal);
  EXPECT_EQ(mainWindow, nullptr);

  EXPECT_EQ(thrownBy(createMainWindow), std::wstring(windowClassFailureText));

  UnregisterClassW(programName, appInstance);
  EXPECT_EQ(thrownBy(createMainWindow), L"(nothing thrown)");
  ASSERT_TRUE(mainWindow);
  EXPECT_FALSE(IsWindowVisible(mainWindow));
  wchar_t title[16] = L"";
  GetWindowTextW(mainWindow, title, 16);
  EXPECT_EQ(std::wstring(title), programName);
  EXPECT_EQ(GetWindowLongW(mainWindow, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(GetClassLongW(mainWindow, GCL_STYLE), CS_HREDRAW | CS_VREDRAW);
  RECT place;
  GetWindowRect(mainWindow, &place);
  EXPECT_EQ(place.left, 300);
  EXPECT_EQ(place.top, 300);
  EXPECT_EQ(place.right - place.left, 300);
  EXPECT_EQ(place.bottom - place.top, 300);
  EXPECT_EQ(SendMessageW(mainWindow, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(mainWindow));
}

std::vector<std::wstring> shownItems;

// Reads the open menu's items, then closes it with Escape.
void CALLBACK readOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = FindWindowW(L"#32768", NULL);
  if (!popup || !IsWindowVisible(popup)) return;
  KillTimer(NULL, timer);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = L"";
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    std::wstring item = (info.fType & MFT_SEPARATOR) ? L"separator" : text;
    if (!(info.fType & MFT_SEPARATOR)) item += L" " + std::to_wstring(info.wID);
    if (info.fState & MFS_CHECKED) item += L" checked";
    shownItems.push_back(item);
  }
  PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Built anew for each showing: item 3 is checked exactly while paused.
TEST(TrayMenu, ItemsFollowConversion) {
  if (!mainWindow) createMainWindow();
  const std::wstring closeItem = closeMenuText + std::wstring(L" 1");
  const std::wstring pauseItem = pauseConversionText + std::wstring(L" 3");
  const std::wstring exitItem = exitText + std::wstring(L" 5");
  const struct {
    bool active;
    std::vector<std::wstring> items;
  } cases[] = {
      {true, {closeItem, L"separator", pauseItem, L"separator", exitItem}},
      {false, {closeItem, L"separator", pauseItem + L" checked", L"separator", exitItem}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active ? "active" : "paused");
    conversionActive = c.active;
    shownItems.clear();
    SetTimer(NULL, 0, 20, readOpenMenu);
    showTrayMenu();  // returns when Escape has closed the menu
    EXPECT_EQ(shownItems, c.items);
    EXPECT_EQ(conversionActive, c.active);
    EXPECT_EQ(FindWindowW(L"#32768", NULL) && IsWindowVisible(FindWindowW(L"#32768", NULL)), false);
  }
}

}  // namespace
