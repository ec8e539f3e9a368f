#ifndef TOLVANE_SUPPORT_KNOWN_DESKTOP_H
#define TOLVANE_SUPPORT_KNOWN_DESKTOP_H

// The desktop that a suite starts from, and what it looks like when a wait
// fails. Under Wine the desktop and its shell (explorer.exe, with the tray
// window "Shell_TrayWnd") close a second after the last program that used
// them ends, and start again with the next program that asks for the desktop
// window: a suite finds them gone more often than not, and waits for them.

#include <windows.h>

#include <string>

// Ends every process of ours that an earlier suite left running (the program,
// notepad, the test sender, another desktop suite) and says which, one line
// each; empty when there was none.
std::string endLeftoverProcesses();

// Ends the process of this id when it is one of ours, and waits until it has
// ended; says what became of it: "ended", or why it was not.
const char* endLeftoverProcess(DWORD processId);

// The shell's own tray window, of another process than this one; NULL while
// there is none.
HWND shellTray();

// Starts the desktop and its shell if they are gone, and waits until the
// shell's tray window is there.
bool waitForShellTray(DWORD timeoutMs = 10000);

// Hides the visible top-level windows of other processes (the shell's tray
// while an earlier suite's icon is still in it, say), without waiting on
// their programs, and waits until none is shown: under Wine, hiding this
// process's last visible window then leaves no foreground window.
bool hideOtherProgramsWindows();

// What a failed wait saw: the tray windows and their processes, the
// single-instance mutex, the processes of ours that run, the foreground
// window.
std::string describeDesktop();

// A window as "0x1234 "Title" (class, process 0x20 name.exe)".
std::string describeWindow(HWND window);

// The executable's file name of a running process, "" when it is gone.
std::string processName(DWORD processId);

#endif
