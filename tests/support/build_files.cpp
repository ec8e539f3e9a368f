#include "tests/support/build_files.h"

#include "tests/support/wine.h"

// The build gives their Unix paths, as wide string literals.
std::wstring tolvaneExePath() { return windowsPath(TOLVANE_EXE_FILE); }
std::wstring releaseFolderPath() { return windowsPath(TOLVANE_RELEASE_FOLDER); }
std::wstring testSenderPath() { return windowsPath(TOLVANE_TEST_SENDER_FILE); }
std::wstring testCrashPath() { return windowsPath(TOLVANE_TEST_CRASH_FILE); }
