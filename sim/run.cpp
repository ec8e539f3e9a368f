#include "sim/run.h"

#include <cstdio>
#include <exception>

extern "C" {
#include <lauxlib.h>
}

#include "app/platform.h"
#include "script/host.h"
#include "sim/clock.h"

namespace {

// In the simulator time passes only in tolv_sleep and between calls of main,
// so a script that waits for the clock without sleeping would never end. The
// count hook stops a script that has run this long with the clock standing.
constexpr int hookInterval = 1000000;  // instructions
constexpr int hooksToStuck = 100;

struct SimStuckScript {};

uint64_t elapsedAtLastHook = 0;
int hooksWithoutTime = 0;

void countHook(lua_State*, lua_Debug*) {
  if (virtualElapsed() != elapsedAtLastHook) {
    elapsedAtLastHook = virtualElapsed();
    hooksWithoutTime = 0;
  } else if (++hooksWithoutTime >= hooksToStuck) {
    throw SimStuckScript{};
  }
}

bool showLuaErrors = false;

// The failure's text as the program's box shows it; the interpreter's own
// message only when asked for.
int fail(lua_State* L, const char16_t* text) {
  platformShowFailure(text);
  if (showLuaErrors) {
    const char* message = lua_tostring(L, -1);
    if (message) std::fprintf(stderr, "%s\n", message);
    else std::fprintf(stderr, "(error object is a %s value)\n", luaL_typename(L, -1));
  }
  return simFailed;
}

// A script that never returns from its chunk or from main (a loop of its
// own) ends at its first sleep that begins more than tail past the end, or
// past the call's own beginning when that is later.
void limitCall(uint64_t began, uint64_t end, uint64_t tail) {
  setSleepCutOff((began > end ? began : end) + tail);
}

int runScript(lua_State* L, const char* fileName, uint64_t end, uint64_t tail) {
  if (luaL_loadfile(L, fileName) != 0) return fail(L, failureLoad);
  limitCall(0, end, tail);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return fail(L, failureLoad);  // results stay, unused
  for (;;) {
    const uint64_t began = virtualElapsed();
    limitCall(began, end, tail);
    lua_getfield(L, LUA_GLOBALSINDEX, "main");  // may run a metamethod of _G
    if (lua_pcall(L, 0, 0, 0) != 0) return fail(L, failureMain);
    if (began >= end) return simCompleted;
    if (virtualElapsed() == began) jumpVirtualClock(end);  // as if main had spun till then
  }
}

}  // namespace

int runSimulation(const SimOptions& options, const Timeline& timeline) {
  const uint64_t end = timeline.end + options.tail;
  startVirtualClock(timeline.events, options.start);
  showLuaErrors = options.luaErrors;
  try {
    lua_State* L = newScriptState();  // never closed, as in the program
    lua_sethook(L, countHook, LUA_MASKCOUNT, hookInterval);
    return runScript(L, options.script.c_str(), end, options.tail);
  } catch (const char16_t* text) {
    platformShowFailure(text);
  } catch (const SimRunOver&) {
    return simCompleted;
  } catch (const SimStuckScript&) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "tolvane-sim: the script ran on for %d million instructions with the clock standing; "
                 "in the simulator time passes only in tolv_sleep and between calls of main\n",
                 hookInterval / 1000000 * hooksToStuck);
    return simStuck;
  } catch (const std::exception& e) {  // the script functions' own failures pass through Lua
    platformShowFailure(failureOther);
    if (showLuaErrors) std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    platformShowFailure(failureOther);
  }
  return simFailed;
}
