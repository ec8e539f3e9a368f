#ifndef TOLVANE_PLATFORM_FILES_H
#define TOLVANE_PLATFORM_FILES_H

// Files by UTF-8 names, whatever the system's code page: the script's paths
// are UTF-8 inside Lua, and on Windows they are opened through the
// wide-character API. The same for the program, the simulator and the tests;
// no double stands in for it. Includes nothing of the program's.

#include <cstdio>
#include <string>

// fopen with a UTF-8 name; errno tells why it failed.
std::FILE* openFileUtf8(const char* name, const char* mode);

// The folder of the running executable, in UTF-8, without a trailing
// separator; empty when it cannot be known.
std::string programFolderUtf8();

// The current folder, in UTF-8, without a trailing separator.
std::string currentFolderUtf8();

// An environment variable in UTF-8; false when it is not set.
bool environmentUtf8(const char* name, std::string& value);

// The separator of the system's paths.
#ifdef _WIN32
constexpr char pathSeparator = '\\';
#else
constexpr char pathSeparator = '/';
#endif

#endif
