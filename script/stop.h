#ifndef TOLVANE_STOP_H
#define TOLVANE_STOP_H

// Stopping a running script from another thread, for a reload: the request
// is a flag (scriptStopRequested, capture/keyqueue.h); the script thread
// meets it at its next check and throws ScriptStopped, which no pcall of the
// script catches. A script running Lua meets it in a count hook; one asleep
// or waiting for input is woken by the stopper and meets it as the call
// returns; one inside a long C call meets it when the call returns to Lua.

extern "C" {
#include <lua.h>
}

#include "script/host.h"

struct ScriptStopped : ScriptInterrupt {};

// Lua instructions between two looks at the flag: a look is one load.
constexpr int stopCheckInstructions = 1000;

// The count hook on the state; its coroutines inherit it as they are made,
// and no debug.sethook of the script's removes it (script/hooks.h).
void watchForStop(lua_State* L);
// Throws ScriptStopped while a stop is requested; script thread.
void stopIfRequested();

#endif
