#ifndef TOLVANE_SUPPORT_WINE_H
#define TOLVANE_SUPPORT_WINE_H

// The Unix side of a Wine session, from a Windows program: paths on Wine's
// Z: drive and Unix commands.

#include <windows.h>

#include <string>
#include <string_view>

// The Windows path of a Unix path (Z:\tmp\x for /tmp/x).
std::wstring windowsPath(std::wstring_view unixPath);

// Runs a Unix shell command line (no double quotes in it) to its end, this
// thread's messages served meanwhile; returns its exit status, or -1 when it
// did not start or end in time.
int runUnix(const std::string& command, DWORD timeoutMs = 10000);
// Runs xdotool (XTEST: a physical keyboard and pointer to Wine) with these
// arguments; returns its exit status.
int xdotool(const std::string& arguments);

#endif
