#include "script/stop.h"

#include "capture/keyqueue.h"

static void stopHook(lua_State*, lua_Debug*) { stopIfRequested(); }

void watchForStop(lua_State* L) { lua_sethook(L, stopHook, LUA_MASKCOUNT, stopCheckInstructions); }

void stopIfRequested() {
  if (scriptStopRequested.load(std::memory_order_relaxed)) throw ScriptStopped{};
}
