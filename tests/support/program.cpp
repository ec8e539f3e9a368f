#include "tests/support/program.h"

#include <algorithm>
#include <functional>

#include "app/texts.h"
#include "app/tray.h"

namespace {

bool belongsTo(HWND window, DWORD processId) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == processId;
}

std::wstring className(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// Whole, however long: a box's message runs to a thousand characters.
std::wstring windowText(HWND window) {
  std::wstring text(static_cast<size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(std::max(GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
  return text;
}

// The first visible top-level window of the process for which match holds.
HWND findVisibleWindow(DWORD processId, const std::function<bool(HWND)>& match) {
  for (HWND window = GetTopWindow(NULL); window; window = GetWindow(window, GW_HWNDNEXT))
    if (belongsTo(window, processId) && IsWindowVisible(window) && match(window)) return window;
  return NULL;
}

}  // namespace

HWND programWindow(DWORD processId) {
  for (HWND window = FindWindowW(programName, programName); window;
       window = FindWindowExW(NULL, window, programName, programName))
    if (belongsTo(window, processId)) return window;
  return NULL;
}

HWND programMenu(DWORD processId) {
  return findVisibleWindow(processId, [](HWND window) { return className(window) == L"#32768"; });
}

HWND programBox(DWORD processId) {
  return findVisibleWindow(
      processId, [](HWND window) { return className(window) == L"#32770" && windowText(window) == programName; });
}

std::wstring boxText(HWND box) { return windowText(GetDlgItem(box, 0xFFFF)); }

void postTrayCallback(HWND window, UINT mouseMessage) {
  PostMessageW(window, TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, mouseMessage);
}

void chooseMenuItem(HWND menu, int downs) {
  for (int i = 0; i < downs; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

void closeMenu(HWND menu) { PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0); }
