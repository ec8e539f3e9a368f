#ifndef TOLVANE_HOOKS_H
#define TOLVANE_HOOKS_H

// The program's count hook on a script's state, kept on every thread
// whatever the script does with debug.sethook: the stop of a reload
// (script/stop.h) and the simulator's watch of a script that spins both
// depend on it. The script's debug.sethook and debug.gethook are the
// program's own: a hook that the script sets is called from the program's,
// with the events, mask and count it asked for, and the program's hook runs
// on every count of its own all the same, inside the script's hook too
// (Lua would run a hook with hooks off). debug.gethook tells the script only
// of its own hook; debug.sethook() removes only that.

extern "C" {
#include <lua.h>
}

// Sets hook, called every count instructions, on L and, through L, on the
// coroutines it makes; script thread, before the chunk runs.
void setProgramHook(lua_State* L, lua_Hook hook, int count);

// Replaces debug.sethook and debug.gethook of L's debug table.
void installScriptHooks(lua_State* L);

#endif
