#ifndef TOLVANE_GUARDS_H
#define TOLVANE_GUARDS_H

// What the interpreter would otherwise let a script do to the thread's own
// stack and time, turned into Lua errors: Lua 5.1.5's pattern matcher
// recurses once for each item of a pattern and backtracks without end, with
// no limit of its own, so the string library's matching functions are the
// program's own matcher (script/matcher.h, which limits the work), behind a
// guard that refuses a pattern of more than patternItemLimit items.

#include <cstddef>

extern "C" {
#include <lua.h>
}

// The C stack that a pattern of this many items takes stays well within the
// script thread's stack, beside the interpreter's own limit of nested C calls.
constexpr size_t patternItemLimit = 2000;

// The items of a pattern as the matcher walks it: each single-character
// class with its quantifier, each set, each %b and %f, each back reference
// and each parenthesis.
size_t patternItems(const char* pattern, size_t length);

// Replaces string.find, string.match, string.gmatch and string.gsub of L's
// string table (which strings' methods use too).
void guardPatternFunctions(lua_State* L);

// No finalizer of the script's own: Lua 5.1 runs them as the state closes,
// with no hook, so that one that never ends would hang the reload and one
// that meets the stop would leave the state alive. newproxy is removed; the
// file handles' metatable answers getmetatable with a text; debug's
// getmetatable, setmetatable, getfenv, setfenv, getupvalue and setupvalue
// refuse a userdata or a C function, and debug.getregistry is refused. Lua
// values (tables, Lua functions, strings) are reached as before.
void guardFinalizers(lua_State* L);

#endif
