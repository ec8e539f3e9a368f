#ifndef TOLVANE_SUPPORT_PROCESS_H
#define TOLVANE_SUPPORT_PROCESS_H

// Windows processes started by the tests and benches.

#include <windows.h>

#include <string>

// Starts exe with the arguments after its name, in folder (empty: this
// process's current folder); all zero when it did not start.
PROCESS_INFORMATION startProcess(const std::wstring& exe, const std::wstring& arguments = L"",
                                 const std::wstring& folder = L"", const STARTUPINFOW* startup = nullptr);
// The system's error code of the last start that failed; 0 while none has.
DWORD lastStartError();
bool isRunning(const PROCESS_INFORMATION& process);
// Whether it ended within the time, this thread's messages served meanwhile.
bool waitForExit(const PROCESS_INFORMATION& process, DWORD timeoutMs = 5000);
DWORD exitCode(const PROCESS_INFORMATION& process);  // STILL_ACTIVE while it runs
// Terminates it if it still runs and lets its handles go; all zero after.
void endProcess(PROCESS_INFORMATION& process);

#endif
