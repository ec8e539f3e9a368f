#include "tests/support/known_desktop.h"

#include <tlhelp32.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "tests/support/wait.h"

namespace {

// The programs that the test bench starts on the shared desktop. The desktop
// suites take it in turn, so another one running is always a leftover; the
// tests that need no desktop (the simulator's, the core's) run beside them
// and are not listed.
const wchar_t* const ourPrograms[] = {
    L"tolvane.exe",
    L"notepad.exe",
    L"tolvane_test_sender.exe",
    L"e2e_test.exe",
    L"win_injection_test.exe",
    L"win_hook_test.exe",
    L"win_ime_test.exe",
    L"win_foreground_test.exe",
    L"win_hook_health_test.exe",
    L"win_shell_test.exe",
    L"win_session_test.exe",
    L"notepad_text_test.exe",
    L"win_known_desktop_test.exe",
};

bool isOurs(const wchar_t* exeName) {
  for (const wchar_t* name : ourPrograms)
    if (lstrcmpiW(exeName, name) == 0) return true;
  return false;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string hex(unsigned long long value) {
  char text[24];
  snprintf(text, sizeof text, "0x%llx", value);
  return text;
}

// Calls f with each running process of this Wine session but this one.
void forEachProcess(const std::function<void(const PROCESSENTRY32W&)>& f) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID != GetCurrentProcessId()) f(entry);
  CloseHandle(snapshot);
}

}  // namespace

// A process found in the snapshot may end before it is opened (while an
// earlier one of the list is waited for, say), and Wine gives freed ids to
// new processes and threads: the id may be a simulator's test's by then,
// which no suite may end. So the process is ended only once the handle,
// which holds it, shows that it is still one of ours.
const char* endLeftoverProcess(DWORD processId) {
  HANDLE process =
      OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
  if (!process) return "gone before it could be ended";
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  const bool named = QueryFullProcessImageNameW(process, 0, path, &size);
  const wchar_t* name = named ? path : L"";
  for (const wchar_t* c = name; *c; ++c)
    if (*c == L'\\' || *c == L'/') name = c + 1;
  const char* outcome = "gone before it could be ended: its id is another program's now";
  if (named && isOurs(name)) {
    TerminateProcess(process, 1);
    outcome = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0 ? "ended" : "could not be ended";
  }
  CloseHandle(process);
  return outcome;
}

namespace {

DWORD ownerOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

}  // namespace

std::string endLeftoverProcesses() {
  std::vector<std::pair<DWORD, std::wstring>> leftovers;
  forEachProcess([&](const PROCESSENTRY32W& entry) {
    if (isOurs(entry.szExeFile)) leftovers.emplace_back(entry.th32ProcessID, entry.szExeFile);
  });
  std::string report;
  for (const auto& [id, name] : leftovers)
    report += "left running by an earlier suite: " + narrow(name) + " (process " + hex(id) + "), " +
              endLeftoverProcess(id) + "\n";
  return report;
}

std::string processName(DWORD processId) {
  if (processId == GetCurrentProcessId()) return "(this test)";
  std::string name;
  forEachProcess([&](const PROCESSENTRY32W& entry) {
    if (entry.th32ProcessID == processId) name = narrow(entry.szExeFile);
  });
  return name;
}

HWND shellTray() {
  for (HWND tray = FindWindowW(L"Shell_TrayWnd", NULL); tray;
       tray = FindWindowExW(NULL, tray, L"Shell_TrayWnd", NULL))
    if (ownerOf(tray) != GetCurrentProcessId()) return tray;
  return NULL;
}

// GetDesktopWindow starts the desktop, and with it the shell, when they are
// gone: FindWindow alone finds nothing then, and starts nothing.
bool waitForShellTray(DWORD timeoutMs) {
  GetDesktopWindow();
  return pumpUntil([] { return shellTray() != NULL; }, timeoutMs);
}

namespace {

std::vector<HWND> otherProgramsWindows() {
  std::vector<HWND> windows;
  for (HWND window = GetTopWindow(NULL); window; window = GetWindow(window, GW_HWNDNEXT))
    if (ownerOf(window) != GetCurrentProcessId() && IsWindowVisible(window)) windows.push_back(window);
  return windows;
}

}  // namespace

bool hideOtherProgramsWindows() {
  for (HWND window : otherProgramsWindows()) ShowWindowAsync(window, SW_HIDE);
  return pumpUntil([] { return otherProgramsWindows().empty(); });
}

std::string describeWindow(HWND window) {
  if (!window) return "none";
  wchar_t className[64] = L"", title[128] = L"";
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 128);
  const DWORD process = ownerOf(window);
  return hex(reinterpret_cast<ULONG_PTR>(window)) + " \"" + narrow(title) + "\" (" + narrow(className) +
         ", process " + hex(process) + " " + processName(process) + (IsWindowVisible(window) ? ", visible" : "") +
         ")";
}

std::string describeDesktop() {
  std::string trays;
  for (HWND tray = FindWindowW(L"Shell_TrayWnd", NULL); tray;
       tray = FindWindowExW(NULL, tray, L"Shell_TrayWnd", NULL))
    trays += "\n    " + describeWindow(tray);
  std::string processes;
  forEachProcess([&](const PROCESSENTRY32W& entry) {
    if (isOurs(entry.szExeFile) || lstrcmpiW(entry.szExeFile, L"explorer.exe") == 0)
      processes += "\n    " + narrow(entry.szExeFile) + " (process " + hex(entry.th32ProcessID) + ")";
  });
  HANDLE instanceMutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Tolvane");
  if (instanceMutex) CloseHandle(instanceMutex);
  return "  tray windows:" + (trays.empty() ? std::string(" none") : trays) +
         "\n  the single-instance mutex \"Tolvane\": " + (instanceMutex ? "exists" : "none") +
         "\n  the shell and our programs running:" + (processes.empty() ? std::string(" none") : processes) +
         "\n  foreground: " + describeWindow(GetForegroundWindow());
}
