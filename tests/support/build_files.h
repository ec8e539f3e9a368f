#ifndef TOLVANE_SUPPORT_BUILD_FILES_H
#define TOLVANE_SUPPORT_BUILD_FILES_H

// Files of this build that the tests start or copy, as Windows paths.

#include <string>

std::wstring tolvaneExePath();     // tolvane.exe
std::wstring releaseFolderPath();  // the release folder, laid out
std::wstring testSenderPath();     // tolvane_test_sender.exe: another program's keys
std::wstring testCrashPath();      // tolvane_test_crash.dll: crashes the thread that sends one key

#endif
