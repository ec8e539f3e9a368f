#include "tests/support/wine.h"

#include <cstdlib>

#include "tests/support/files.h"
#include "tests/support/wait.h"

std::wstring windowsPath(std::wstring_view unixPath) {
  std::wstring path = L"Z:";
  for (wchar_t c : unixPath) path += c == L'/' ? L'\\' : c;
  return path;
}

// Wine starts a Unix program from CreateProcessW but hands back no handle to
// wait on, so the command itself reports its end: it writes its status, then
// renames the file into place.
int runUnix(const std::string& command, DWORD timeoutMs) {
  static unsigned counter = 0;
  const std::string done = "/tmp/tolvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
  const std::string line =
      "Z:\\bin\\sh -c \"" + command + "; echo $? > " + done + ".part; mv " + done + ".part " + done + "\"";
  std::wstring wide(line.begin(), line.end());  // ASCII
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(NULL, wide.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return -1;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  const std::wstring result = windowsPath(std::wstring(done.begin(), done.end()));
  const bool ended =
      pumpUntil([&] { return GetFileAttributesW(result.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs);
  const std::string status = readFile(result);
  DeleteFileW(result.c_str());
  return ended && !status.empty() ? std::atoi(status.c_str()) : -1;
}

int xdotool(const std::string& arguments) { return runUnix("xdotool " + arguments); }
