#ifndef TOLVANE_DEBUG_PRINT_H
#define TOLVANE_DEBUG_PRINT_H

// print for a program with no console: each call's line, as Lua's print
// makes it (tostring of each argument, tabs between, a line ending), goes to
// write in UTF-16; the program's write is the system's debug output, where
// a debug viewer shows it.

extern "C" {
#include <lua.h>
}

void replacePrint(lua_State* L, void (*write)(const char16_t* line));

#endif
