#define _CRT_RAND_S  // rand_s, from the system's random source
#include "tests/support/wine.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/files.h"
#include "tests/support/wait.h"

std::wstring windowsPath(std::wstring_view unixPath) {
  std::wstring path = L"Z:";
  for (wchar_t c : unixPath) path += c == L'/' ? L'\\' : c;
  return path;
}

namespace {

// A name in /tmp that no other run picks: another Wine session beside this
// one numbers its processes the same way and shares the tick count, so the
// name is random.
std::string uniqueTmpName() {
  unsigned int parts[2] = {};
  for (unsigned int& part : parts) rand_s(&part);
  char name[48];
  snprintf(name, sizeof name, "/tmp/tolvane-test-%08x%08x", parts[0], parts[1]);
  return name;
}

}  // namespace

// Wine starts a Unix program from CreateProcessW but hands back no handle to
// wait on, so the command itself reports its end: it writes its status, then
// renames the file into place.
int runUnix(const std::string& command, DWORD timeoutMs) {
  const std::string done = uniqueTmpName();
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
