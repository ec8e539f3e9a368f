// The suites end what an earlier suite left running by the ids of a process
// snapshot. A process of the list may end before it is opened, and its id
// go to another program, which must be left alone: a simulator's test, say,
// that runs beside the desktop suites. Each case stands a started process in
// for the one that holds the id at that moment.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/known_desktop.h"

namespace {

TEST(KnownDesktop, AnIdIsEndedOnlyWhileItIsAProcessOfOurs) {
  const struct {
    const wchar_t* exe;
    std::string outcome;
  } cases[] = {
      {L"C:\\windows\\system32\\notepad.exe", "ended"},
      {L"C:\\windows\\system32\\cmd.exe", "gone before it could be ended: its id is another program's now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring line = std::wstring(L"\"") + c.exe + L"\"";
    ASSERT_TRUE(
        CreateProcessW(c.exe, line.data(), NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &startup, &process));
    EXPECT_EQ(c.outcome, endLeftoverProcess(process.dwProcessId));
    const bool ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    EXPECT_EQ(c.outcome == "ended", ended);
    if (!ended) {
      TerminateProcess(process.hProcess, 0);
      WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace
