#ifndef TOLVANE_SIM_ARENA_H
#define TOLVANE_SIM_ARENA_H

// The checker's allocator for its states, which live for one timeline each:
// small blocks come from one region, by size class, and are reused from
// lists; larger ones, and small ones once the region is full, from the C
// library. What a script does cannot tell the difference.

extern "C" {
#include <lua.h>
}

// Takes over the allocation of a state made by the interpreter's own
// allocator (what it already holds stays the C library's). Only one such
// state is open at a time: each call begins the region anew.
void useArenaAllocator(lua_State* L);

#endif
