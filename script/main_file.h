#ifndef TOLVANE_MAIN_FILE_H
#define TOLVANE_MAIN_FILE_H

// How the host reads main.lua: as every loader reads a file
// (script/files.h), and a file saved in UTF-16 is refused with a message
// that says to save it as UTF-8.

#include <string>

extern "C" {
#include <lua.h>
}

// Whether the bytes begin as a UTF-16 file does: with its byte-order mark,
// or, without one, with an ASCII character and a NUL in either order.
bool looksLikeUtf16(const std::string& bytes);

// Pushes the compiled chunk, or the error message; returns 0 or the status of
// the failure (LUA_ERRFILE when the file cannot be read).
int loadMainFile(lua_State* L, const char* fileName);

#endif
