#ifndef TOLVANE_VALUES_H
#define TOLVANE_VALUES_H

// How every script function reads its arguments and hands back its results.
// Nothing here raises a Lua error: a missing argument reads as nil, a value of
// the wrong type reads as 0 or false.

#include <cstdint>

extern "C" {
#include <lua.h>
}

// lua_tointeger's reading, without its undefined cast: a number, or a string
// that reads as one, truncated toward zero; a value that is not finite or lies
// outside the signed 64-bit range reads as -2^63; anything else as 0.
int64_t scriptInteger(lua_State* L, int index);
// lua_toboolean's reading: nil, false and a missing argument read false.
bool scriptBoolean(lua_State* L, int index);

void pushScriptNumber(lua_State* L, int64_t value);
void pushScriptBoolean(lua_State* L, int32_t value);

#endif
