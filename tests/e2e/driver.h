#ifndef TOLVANE_E2E_DRIVER_H
#define TOLVANE_E2E_DRIVER_H

// Drives tolvane.exe from outside, as its user and its shell would: starts it
// in a folder of its own, moves the pointer with xdotool, and owns a window
// that receives what the program sends. Waits, input, processes and the
// program's windows and menu come from tests/support.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/build_files.h"
#include "tests/support/files.h"
#include "tests/support/input.h"
#include "tests/support/process.h"
#include "tests/support/program.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"

// One started copy of the program.
struct Program {
  PROCESS_INFORMATION process;
  std::wstring folder;
};

// A fresh folder holding main.lua with these bytes, NULs included, or none
// for a null mainLua; the program started there with `arguments` after its
// name.
std::wstring makeFolder(const char* mainLua);
std::wstring makeFolder(std::string_view mainLua);
Program startProgram(const std::wstring& folder, const std::wstring& arguments = L"",
                     const STARTUPINFOW* startup = NULL, const std::wstring& exe = tolvaneExePath());
// A fresh folder holding a copy of `source` with its subfolders.
std::wstring copyToFreshFolder(const std::wstring& source);
bool waitForExit(const Program& program, DWORD timeout = 5000);
DWORD exitCode(const Program& program);
void endProgram(Program& program);  // terminates it if still running, removes its folder

inline HWND programWindow(const Program& program) { return programWindow(program.process.dwProcessId); }
inline HWND programMenu(const Program& program) { return programMenu(program.process.dwProcessId); }
inline HWND programBox(const Program& program) { return programBox(program.process.dwProcessId); }

UINT taskbarCreatedMessage();

// The pointer moved with xdotool, and this process's view of it.
void movePointer(int x, int y);

// A visible window of this process that records the key messages it
// receives as "down 41" and "up 41": virtual-key codes, and apart their scan
// codes ("down 4D ext" for an extended key), in hexadecimal, and the input's
// dwExtraInfo (GetMessageExtraInfo); and the characters of its WM_CHAR
// messages.
HWND createTargetWindow();
void destroyTargetWindow(HWND target);
testing::AssertionResult focusTargetWindow(HWND target);
std::vector<std::string>& targetKeys();
size_t targetKeyCount();  // of targetKeys, read from any thread
std::vector<std::string>& targetScanCodes();
std::vector<ULONG_PTR>& targetExtraInfo();
std::wstring& targetText();
void clearTarget();  // forgets all four

#endif
