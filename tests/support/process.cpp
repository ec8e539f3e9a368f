#include "tests/support/process.h"

#include <cstdio>

#include "tests/support/wait.h"

static DWORD startError = 0;

DWORD lastStartError() { return startError; }

// A busy machine under Wine now and then fails a start that succeeds a
// moment later; each failure is printed with the system's error, and the
// start is tried again, three times in all.
PROCESS_INFORMATION startProcess(const std::wstring& exe, const std::wstring& arguments,
                                 const std::wstring& folder, const STARTUPINFOW* startup) {
  std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW plain = {};
  plain.cb = sizeof plain;
  PROCESS_INFORMATION process = {};
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (CreateProcessW(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, folder.empty() ? NULL : folder.c_str(),
                       const_cast<STARTUPINFOW*>(startup ? startup : &plain), &process))
      return process;
    startError = GetLastError();
    process = {};
    std::printf("test: start %d of a program failed with the system's error %lu\n", attempt,
                static_cast<unsigned long>(startError));
    std::fflush(stdout);
    settle(500);
  }
  return process;
}

bool isRunning(const PROCESS_INFORMATION& process) {
  return process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

bool waitForExit(const PROCESS_INFORMATION& process, DWORD timeoutMs) {
  return process.hProcess && pumpUntil([&] { return !isRunning(process); }, timeoutMs);
}

DWORD exitCode(const PROCESS_INFORMATION& process) {
  DWORD code = STILL_ACTIVE;
  if (process.hProcess) GetExitCodeProcess(process.hProcess, &code);
  return code;
}

void endProcess(PROCESS_INFORMATION& process) {
  if (isRunning(process)) {
    TerminateProcess(process.hProcess, 1);
    waitForExit(process, 10000);
  }
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  process = {};
}
