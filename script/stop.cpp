#include "script/stop.h"

#include "capture/keyqueue.h"
#include "script/hooks.h"

static void stopHook(lua_State*, lua_Debug*) { stopIfRequested(); }

void watchForStop(lua_State* L) { setProgramHook(L, stopHook, stopCheckInstructions); }

void stopIfRequested() {
  if (scriptStopRequested.load(std::memory_order_relaxed)) throw ScriptStopped{};
}
