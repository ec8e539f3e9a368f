#include "tests/e2e/driver.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "tests/e2e/shell_proxy.h"
#include "tests/support/known_desktop.h"

namespace {

int folderCount = 0;

std::vector<std::string> keys;
std::atomic<size_t> keyCount = 0;
std::vector<std::string> scanCodes;
std::vector<ULONG_PTR> extraInfo;
std::wstring text;

void recordKey(const char* kind, WPARAM vk, LPARAM lParam) {
  char entry[32];
  snprintf(entry, sizeof entry, "%s %02X", kind, static_cast<unsigned>(vk));
  keys.push_back(entry);
  ++keyCount;
  snprintf(entry, sizeof entry, "%s %02X%s", kind, static_cast<unsigned>((lParam >> 16) & 0xFF),
           (lParam >> 24) & 1 ? " ext" : "");
  scanCodes.push_back(entry);
  extraInfo.push_back(static_cast<ULONG_PTR>(GetMessageExtraInfo()));
}

LRESULT CALLBACK targetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) recordKey("down", wParam, lParam);
  if (message == WM_KEYUP || message == WM_SYSKEYUP) recordKey("up", wParam, lParam);
  if (message == WM_CHAR) text += static_cast<wchar_t>(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::wstring makeFolder(const char* mainLua) {
  const std::wstring folder = freshFolder(L"tolvane-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                          std::to_wstring(++folderCount));
  if (mainLua) writeFile(folder + L"\\main.lua", mainLua);
  return folder;
}

std::wstring makeFolder(std::string_view mainLua) {
  const std::wstring folder = makeFolder(nullptr);
  writeFile(folder + L"\\main.lua", mainLua);
  return folder;
}

std::wstring copyToFreshFolder(const std::wstring& source) {
  const std::wstring folder = makeFolder(nullptr);
  copyFolder(source, folder);
  return folder;
}

Program startProgram(const std::wstring& folder, const std::wstring& arguments, const STARTUPINFOW* startup,
                     const std::wstring& exe) {
  // Watched from before its first request: the proxy reads requests only
  // while this thread serves its messages.
  Program program{startProcess(exe, arguments, folder, startup), folder};
  watchTrayRequestsOf(program.process.dwProcessId);
  return program;
}

bool waitForExit(const Program& program, DWORD timeout) { return waitForExit(program.process, timeout); }

DWORD exitCode(const Program& program) { return exitCode(program.process); }

void endProgram(Program& program) {
  endProcess(program.process);
  if (!program.folder.empty()) removeFolder(program.folder);
}

UINT taskbarCreatedMessage() { return RegisterWindowMessageW(L"TaskbarCreated"); }

void movePointer(int x, int y) {
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  pumpUntil([&] {
    POINT pointer;
    GetCursorPos(&pointer);
    return pointer.x == x && pointer.y == y;
  });
}

// Placed away from the screen's middle, where the boxes open, and from the
// places where the menus open: X gives the focus to the window under the
// pointer.
HWND createTargetWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = targetProc;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.lpszClassName = L"TolvaneE2eTarget";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"TolvaneE2eTarget", L"target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 760, 200, 150,
                         NULL, NULL, windowClass.hInstance, NULL);
}

void destroyTargetWindow(HWND target) { DestroyWindow(target); }

// With no window manager, X's focus follows the pointer: it goes on the
// window too.
testing::AssertionResult focusTargetWindow(HWND target) {
  SetForegroundWindow(target);
  SetFocus(target);
  RECT place;
  GetWindowRect(target, &place);
  SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  if (pumpUntil([&] { return GetForegroundWindow() == target; })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "waited 5 s for the test window " << describeWindow(target)
                                     << " to come to the foreground\n"
                                     << describeDesktop();
}

std::vector<std::string>& targetKeys() { return keys; }
size_t targetKeyCount() { return keyCount.load(); }

std::vector<std::string>& targetScanCodes() { return scanCodes; }

std::vector<ULONG_PTR>& targetExtraInfo() { return extraInfo; }

std::wstring& targetText() { return text; }

void clearTarget() {
  keys.clear();
  keyCount = 0;
  scanCodes.clear();
  extraInfo.clear();
  text.clear();
}
