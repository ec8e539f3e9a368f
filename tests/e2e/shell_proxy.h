#ifndef TOLVANE_E2E_SHELL_PROXY_H
#define TOLVANE_E2E_SHELL_PROXY_H

// A stand-in for the shell's tray window. Wine's Shell_NotifyIconW hands each
// request to the first "Shell_TrayWnd" window it finds, as WM_COPYDATA; a
// window of that class created after the shell's is found first. The proxy
// tells each request's sender by the process of the window it names: it
// records the requests of the programs it watches and passes them on to the
// real tray window, or refuses them to play a shell that is not ready; any
// other program's request it passes on and notes apart.

#include <windows.h>

#include <string>
#include <vector>

struct TrayRequest {
  DWORD processId;  // of the window the request names; 0 when it names none
  DWORD message;    // NIM_ADD, NIM_MODIFY or NIM_DELETE
  UINT id;
  UINT flags;
  UINT callbackMessage;
  std::wstring tip;
  std::vector<BYTE> image;  // the icon's mask and colour bits, empty with no icon
  bool accepted;
};

// Creates the proxy in front of the shell's tray, which must be there; false
// when the shell refused the proxy's own icon.
bool startShellProxy();
void stopShellProxy();

// The programs whose requests are recorded: each program a case starts is
// watched from its start; a new case forgets them all, and their requests.
void watchTrayRequestsOf(DWORD processId);
void forgetWatchedPrograms();

// The requests of the watched programs, oldest first.
const std::vector<TrayRequest>& trayRequests();
void clearTrayRequests();

// The requests of every other window but this process's own probes, as
// "delete from 0x1234 "" (class, process 0x20 name.exe)", oldest first; the
// call forgets them.
std::vector<std::string> takeOtherTrayRequests();

// Refuses the next `count` requests of the watched programs, -1 for all of
// them.
void refuseTrayRequests(int count);

// Whether the program's icon exists, asked of the real tray (NIM_MODIFY with
// nothing to change), and its removal as a restarting shell would lose it.
bool trayIconExists(HWND window);
void loseTrayIcon(HWND window);

// The image bits of one of the program's icons, in the form Wine sends them.
std::vector<BYTE> iconImage(HMODULE module, WORD iconId);

#endif
