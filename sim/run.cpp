#include "sim/run.h"

#include <cstdio>
#include <string>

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
// the end; a call that left the clock standing spun until the next event.
bool beforeMain() {
  if (mainCalled) {
    if (mainBegan >= runEnd) return false;
    if (virtualElapsed() == mainBegan) jumpVirtualClock(runEnd);
  }
  mainCalled = true;
  mainBegan = virtualElapsed();
  limitCall(mainBegan);
  return true;
}

}  // namespace

int runSimulation(const SimOptions& options, const Timeline& timeline) {
  runEnd = timeline.end + options.tail;
  runTail = options.tail;
  mainCalled = false;
  startVirtualClock(timeline.events, options.start);
  limitCall(0);
  lua_State* L = newScriptState();  // never closed, as in the program
  if (L) lua_sethook(L, countHook, LUA_MASKCOUNT, hookInterval);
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
  if (options.luaErrors && !detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  return simFailed;
}
