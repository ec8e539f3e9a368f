#include "sim/run.h"

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

extern "C" {
#include <lauxlib.h>
}

#include "platform/platform.h"
#include "script/host.h"
#include "sim/clock.h"

namespace {

// In the simulator time passes only in tolv_sleep and between calls of main,
// so a script that waits for the clock without sleeping would never end. The
// count hook stops a script that has run this long with the clock standing.
constexpr int hookInterval = 1000000;  // instructions
constexpr int hooksToStuck = 100;

struct SimStuckScript : ScriptInterrupt {};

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

// The run's bounds, for the calls of main.
uint64_t runEnd = 0;
uint64_t runTail = 0;
bool mainCalled = false;
uint64_t mainBegan = 0;

// A script that never returns from its chunk or from main (a loop of its
// own) ends at its first sleep that begins more than tail past the end, or
// past the call's own beginning when that is later.
void limitCall(uint64_t began) { setSleepCutOff((began > runEnd ? began : runEnd) + runTail); }

// Between two calls of main: the run is over once a call began at or after
// the end; a call that left the clock standing took the timer on by 1 ms, as
// a main that never sleeps is called again and again while time passes.
bool beforeMain() {
  if (mainCalled) {
    if (mainBegan >= runEnd) return false;
    if (virtualElapsed() == mainBegan) stepVirtualClock();
  }
  mainCalled = true;
  mainBegan = virtualElapsed();
  limitCall(mainBegan);
  return true;
}

// On Windows the interpreter's own path already holds the executable's
// folder and its lua folder, where the release keeps the helper library.
// Elsewhere the simulator adds the same folders, and the source tree's lua
// folder, after the current one.
void addLibraryFolders(lua_State* L) {
#ifndef _WIN32
  std::string folder;
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    folder.assign(path, static_cast<size_t>(n));
    folder.erase(folder.find_last_of('/') + 1);
  }
  std::string added = "./?.lua;";
  if (!folder.empty())
    added += folder + "lua/?.lua;" + folder + "lua/?/init.lua;" + folder + "?.lua;" + folder + "?/init.lua;";
  added += TOLVANE_LUA_SOURCE_DIR "/?.lua;" TOLVANE_LUA_SOURCE_DIR "/?/init.lua;";
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  const char* current = lua_tostring(L, -1);
  added += current ? current : "";
  lua_pop(L, 1);
  lua_pushstring(L, added.c_str());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
#else
  (void)L;
#endif
}

// The interpreter's message, as the script's author reads it: the failed call
// of a main that is no function names main; a failure of memory says so.
std::string authorsMessage(lua_State* L, ScriptFailure failure, const std::string& detail) {
  if (failure == ScriptFailure::main && detail.rfind("attempt to call a ", 0) == 0 &&
      detail.size() > 24 && detail.compare(detail.size() - 6, 6, " value") == 0) {
    lua_pushstring(L, "main");
    lua_rawget(L, LUA_GLOBALSINDEX);  // no metamethod runs here
    const std::string type = luaL_typename(L, -1);
    lua_pop(L, 1);
    return "main is not a function: the global main is " + (type == "nil" ? type : "a " + type);
  }
  if (detail == "std::bad_alloc") return "not enough memory";
  return detail;
}

}  // namespace

int runSimulation(const SimOptions& options, const Timeline& timeline) {
  runEnd = timeline.end + options.tail;
  runTail = options.tail;
  mainCalled = false;
  setVirtualTick(options.tickMicroseconds);
  startVirtualClock(timeline.events, options.start);
  limitCall(0);
  lua_State* L = newScriptState();  // never closed, as in the program
  if (L) {
    addLibraryFolders(L);
    lua_sethook(L, countHook, LUA_MASKCOUNT, hookInterval);
  }
  std::string detail;
  ScriptFailure failure;
  try {
    failure = runScript(L, options.script.c_str(), beforeMain, &detail);
  } catch (const SimStuckScript&) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "tolvane-sim: the script ran on for %d million instructions with the clock standing; "
                 "in the simulator time passes only in tolv_sleep and between calls of main\n",
                 hookInterval / 1000000 * hooksToStuck);
    return simStuck;
  } catch (const ScriptInterrupt&) {  // the run is over: a sleep past the cut-off
    return simCompleted;
  }
  if (failure == ScriptFailure::none) return simCompleted;
  platformShowFailure(scriptFailureText(failure));
  if (options.luaErrors && !detail.empty()) std::fprintf(stderr, "%s\n", authorsMessage(L, failure, detail).c_str());
  return simFailed;
}
