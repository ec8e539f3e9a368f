#include "tests/e2e/driver.h"

#include <cstdio>
#include <cstring>

#include "app/tray.h"

namespace {

int folderCount = 0;
int unixCommandCount = 0;

void writeFile(const std::wstring& path, const char* bytes, size_t length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(length), &written, NULL);
  CloseHandle(file);
}

void removeFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeFolder(folder + L"\\" + name);
      else
        DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

bool isOfProgram(HWND window, const Program& program) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == program.process.dwProcessId;
}

std::wstring className(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring windowText(HWND window) {
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, 256);
  return text;
}

// The first visible top-level window of the program for which match holds.
HWND findProgramWindow(const Program& program, const std::function<bool(HWND)>& match) {
  for (HWND window = GetTopWindow(NULL); window; window = GetWindow(window, GW_HWNDNEXT))
    if (isOfProgram(window, program) && IsWindowVisible(window) && match(window)) return window;
  return NULL;
}

// Runs a Unix command line (no double quotes in it) to its end, serving this
// thread's messages meanwhile. Wine hands back no process handle for a Unix
// program, so the command reports its end by renaming a file.
void runUnix(const std::string& command) {
  const std::string done = "/tmp/tolvane-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++unixCommandCount);
  const std::string line = "Z:\\bin\\sh -c \"" + command + "; touch " + done + ".part; mv " + done + ".part " +
                           done + "\"";
  std::wstring wide(line.begin(), line.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(NULL, wide.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  std::wstring marker = L"Z:" + std::wstring(done.begin(), done.end());
  for (wchar_t& c : marker)
    if (c == L'/') c = L'\\';
  pumpUntil([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; });
  DeleteFileW(marker.c_str());
}

std::vector<std::string> keys;
std::vector<std::string> scanCodes;

void recordKey(const char* kind, WPARAM vk, LPARAM lParam) {
  char entry[32];
  snprintf(entry, sizeof entry, "%s %02X", kind, static_cast<unsigned>(vk));
  keys.push_back(entry);
  snprintf(entry, sizeof entry, "%s %02X", kind, static_cast<unsigned>((lParam >> 16) & 0xFF));
  scanCodes.push_back(entry);
}

LRESULT CALLBACK targetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) recordKey("down", wParam, lParam);
  if (message == WM_KEYUP || message == WM_SYSKEYUP) recordKey("up", wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}


}  // namespace

static std::wstring windowsPath(const wchar_t* unixPath) {
  std::wstring path = std::wstring(L"Z:") + unixPath;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring programPath() { return windowsPath(TOLVANE_EXE_PATH); }

std::wstring releasePath() { return windowsPath(TOLVANE_RELEASE_PATH); }

bool pumpUntil(const std::function<bool()>& done, DWORD timeout) {
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeout) return done();
    MsgWaitForMultipleObjects(0, NULL, FALSE, (timeout - spent) < 20 ? timeout - spent : 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

std::wstring makeFolder(const char* mainLua) { return makeFolder(mainLua, mainLua ? strlen(mainLua) : 0); }

std::wstring makeFolder(const char* mainLua, size_t length) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"tolvane-e2e-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++folderCount);
  CreateDirectoryW(folder.c_str(), NULL);
  if (mainLua) writeFile(folder + L"\\main.lua", mainLua, length);
  return folder;
}

static void copyInto(const std::wstring& source, const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((source + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateDirectoryW((folder + L"\\" + name).c_str(), NULL);
      copyInto(source + L"\\" + name, folder + L"\\" + name);
    } else {
      CopyFileW((source + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), TRUE);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::wstring copyFolder(const std::wstring& source) {
  const std::wstring folder = makeFolder(nullptr);
  copyInto(source, folder);
  return folder;
}

Program startProgram(const std::wstring& folder, const std::wstring& arguments, const STARTUPINFOW* startup,
                     const std::wstring& exe) {
  Program program = {};
  program.folder = folder;
  STARTUPINFOW plain = {};
  plain.cb = sizeof plain;
  std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  CreateProcessW(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, folder.c_str(),
                 const_cast<STARTUPINFOW*>(startup ? startup : &plain), &program.process);
  return program;
}

bool waitForExit(const Program& program, DWORD timeout) {
  return pumpUntil([&] { return WaitForSingleObject(program.process.hProcess, 0) == WAIT_OBJECT_0; }, timeout);
}

DWORD exitCode(const Program& program) {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(program.process.hProcess, &code);
  return code;
}

void endProgram(Program& program) {
  if (program.process.hProcess) {
    if (!waitForExit(program, 0)) {
      TerminateProcess(program.process.hProcess, 1);
      waitForExit(program);
    }
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
  }
  program.process = {};
  if (!program.folder.empty()) removeFolder(program.folder);
}

std::wstring readFile(const std::wstring& folder, const wchar_t* name) {
  HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return L"";
  char text[256];
  DWORD read = 0;
  ReadFile(file, text, sizeof text, &read, NULL);
  CloseHandle(file);
  return std::wstring(text, text + read);
}

HWND programWindow(const Program& program) {
  for (HWND window = FindWindowW(L"Tolvane", L"Tolvane"); window;
       window = FindWindowExW(NULL, window, L"Tolvane", L"Tolvane"))
    if (isOfProgram(window, program)) return window;
  return NULL;
}

HWND programMenu(const Program& program) {
  return findProgramWindow(program, [](HWND window) { return className(window) == L"#32768"; });
}

HWND programBox(const Program& program) {
  return findProgramWindow(program, [](HWND window) {
    return className(window) == L"#32770" && windowText(window) == L"Tolvane";
  });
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

UINT taskbarCreatedMessage() { return RegisterWindowMessageW(L"TaskbarCreated"); }

void movePointer(int x, int y) {
  runUnix("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  pumpUntil([&] {
    POINT pointer;
    GetCursorPos(&pointer);
    return pointer.x == x && pointer.y == y;
  });
}

void typeKey(const char* key) { runUnix(std::string("xdotool key ") + key); }

void injectKey(WORD vk) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  for (INPUT& input : inputs) SendInput(1, &input, sizeof input);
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
  return CreateWindowExW(0, L"TolvaneE2eTarget", L"target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 760, 200,
                         150, NULL, NULL, windowClass.hInstance, NULL);
}

void destroyTargetWindow(HWND target) { DestroyWindow(target); }

// With no window manager, X's focus follows the pointer: it goes on the
// window too.
bool focusTargetWindow(HWND target) {
  SetForegroundWindow(target);
  SetFocus(target);
  RECT place;
  GetWindowRect(target, &place);
  SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  return pumpUntil([&] { return GetForegroundWindow() == target; });
}

std::vector<std::string>& targetKeys() { return keys; }

std::vector<std::string>& targetScanCodes() { return scanCodes; }
