#ifndef TOLVANE_FUNCTIONS_H
#define TOLVANE_FUNCTIONS_H

// The script functions: the globals through which main.lua reads the clock and
// the captured keys, sleeps, sends keys and works the IME.
//
// A new one is a C function here, in functions.cpp, that reads its arguments
// with script/values.h, calls plain C++ below script/ and pushes its results;
// it joins the table at the end of functions.cpp, after the others.

extern "C" {
#include <lua.h>
}

// Sets every script function as a global of L, in the table's order.
void registerScriptFunctions(lua_State* L);

#endif
