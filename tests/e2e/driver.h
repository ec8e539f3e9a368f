#ifndef TOLVANE_E2E_DRIVER_H
#define TOLVANE_E2E_DRIVER_H

// Drives tolvane.exe from outside, as its user and its shell would: starts it
// in a folder of its own, finds its hidden window, its menu and its boxes,
// moves the pointer and types with xdotool, and owns a window that receives
// what the program sends.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One started copy of the program.
struct Program {
  PROCESS_INFORMATION process;
  std::wstring folder;
};

// Pumps this thread's messages until done() holds or the time is up; returns
// done(). Every wait of the suite goes through here, so that the proxy shell
// and the test window keep answering.
bool pumpUntil(const std::function<bool()>& done, DWORD timeout = 5000);

// The tolvane.exe of this build and the release folder, as Windows paths.
std::wstring programPath();
std::wstring releasePath();

// A fresh folder holding main.lua (none when mainLua is null), and the
// program started there with `arguments` after its name.
std::wstring makeFolder(const char* mainLua);
std::wstring makeFolder(const char* mainLua, size_t length);  // NUL bytes included
Program startProgram(const std::wstring& folder, const std::wstring& arguments = L"",
                     const STARTUPINFOW* startup = NULL, const std::wstring& exe = programPath());
// A fresh folder holding a copy of `source` with its subfolders.
std::wstring copyFolder(const std::wstring& source);
bool waitForExit(const Program& program, DWORD timeout = 5000);
DWORD exitCode(const Program& program);
void endProgram(Program& program);  // terminates it if still running, removes its folder
std::wstring readFile(const std::wstring& folder, const wchar_t* name);  // empty when missing

HWND programWindow(const Program& program);
HWND programMenu(const Program& program);  // its visible popup menu
HWND programBox(const Program& program);   // its "Tolvane" message box
std::wstring boxText(HWND box);

// The shell's callback for a mouse event on the icon.
void postTrayCallback(HWND window, UINT mouseMessage);
// Keys posted to an open menu: `downs` times down, then Return.
void chooseMenuItem(HWND menu, int downs);
void closeMenu(HWND menu);
UINT taskbarCreatedMessage();

// The pointer moved with xdotool, and this process's view of it.
void movePointer(int x, int y);
void typeKey(const char* key);  // xdotool key: a press and a release

// A key's press and release sent with SendInput from this process: another
// program's keys, without the program's marker. The low-level hooks have run
// for both when it returns.
void injectKey(WORD vk);

// A visible window of this process that records the keys it receives as
// "down 41" and "up 41": virtual-key codes, and apart their scan codes, in
// hexadecimal.
HWND createTargetWindow();
void destroyTargetWindow(HWND target);
bool focusTargetWindow(HWND target);
std::vector<std::string>& targetKeys();
std::vector<std::string>& targetScanCodes();

#endif
