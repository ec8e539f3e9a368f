#include "tests/support/process.h"

#include "tests/support/wait.h"

static DWORD startError = 0;

DWORD lastStartError() { return startError; }

PROCESS_INFORMATION startProcess(const std::wstring& exe, const std::wstring& arguments,
                                 const std::wstring& folder, const STARTUPINFOW* startup) {
  std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW plain = {};
  plain.cb = sizeof plain;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, folder.empty() ? NULL : folder.c_str(),
                      const_cast<STARTUPINFOW*>(startup ? startup : &plain), &process)) {
    startError = GetLastError();
    process = {};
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
