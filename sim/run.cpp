#include "sim/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

extern "C" {
#include <lauxlib.h>
}

#include "capture/mouse_capture.h"
#include "capture/mouse_input.h"
#include "script/files.h"
#include "script/hooks.h"
#include "sim/clock.h"
#include "sim/output.h"
#include "sim/typed_text.h"
#include "synthesis/held_keys.h"

namespace {

// In the simulator time passes only in tolv_sleep and between calls of main,
// so a script that waits for the clock without sleeping would never end. The
// count hook stops a script that has run this long with the clock standing;
// the checker, which runs a script thousands of times, sooner.
constexpr int hookInterval = 1000000;  // instructions
constexpr int hooksToStuck = 100;
constexpr int checkingHooksToStuck = 10;

struct SimStuckScript : ScriptInterrupt {};

uint64_t elapsedAtLastHook = 0;
int hooksWithoutTime = 0;
int hooksAllowed = hooksToStuck;

void countHook(lua_State*, lua_Debug*) {
  if (virtualElapsed() != elapsedAtLastHook) {
    elapsedAtLastHook = virtualElapsed();
    hooksWithoutTime = 0;
  } else if (++hooksWithoutTime >= hooksAllowed) {
    throw SimStuckScript{};
  }
}

// The run's bounds and its calls of main.
uint64_t runEnd = 0;
uint64_t runTail = 0;
bool mainCalled = false;
uint64_t mainBegan = 0;
bool checkingRun = false;
size_t waitingAtCall = 0;  // the events not taken when the call began
int idleCalls = 0;         // calls in a row that neither let time pass nor took an event
bool spun = false;
uint32_t spunAt = 0;
uint32_t idleSince = 0;
lua_State* runState = nullptr;
void (*afterChunk)(lua_State* L) = nullptr;

// A script that never returns from its chunk or from main (a loop of its
// own) ends at its first sleep that begins more than tail past the end, or
// past the call's own beginning when that is later.
void limitCall(uint64_t began) { setSleepCutOff((began > runEnd ? began : runEnd) + runTail); }

// A call that left the clock standing gave the processor back only if it
// took an event (no event can come while the clock stands); two such calls
// in a row that took none are a script that spins.
bool spinning() {
  if (virtualElapsed() != mainBegan || eventsNotTaken() < waitingAtCall) {
    idleCalls = 0;
    return false;
  }
  if (idleCalls++ == 0) idleSince = static_cast<uint32_t>(virtualReading());
  if (idleCalls < 2) return false;
  spunAt = idleSince;
  return true;
}

// Between two calls of main: the run is over once a call began at or after
// the end; a call that left the clock standing took the timer on by 1 ms, as
// a main that never sleeps is called again and again while time passes.
bool beforeMain() {
  if (afterChunk) {
    afterChunk(runState);
    return false;
  }
  if (mainCalled) {
    if (checkingRun && spinning()) {
      spun = true;
      return false;
    }
    if (mainBegan >= runEnd) return false;
    if (virtualElapsed() == mainBegan) stepVirtualClock();
  }
  mainCalled = true;
  mainBegan = virtualElapsed();
  waitingAtCall = eventsNotTaken();
  limitCall(mainBegan);
  return true;
}

// The program's path (script/files.h) holds the executable's folder and its
// lua folder, where the release keeps the helper library. Elsewhere the
// simulator's library is the source tree's, looked in first.
void addLibraryFolders(lua_State* L) {
#ifndef _WIN32
  static const std::string added = TOLVANE_LUA_SOURCE_DIR "/?.lua;" TOLVANE_LUA_SOURCE_DIR "/?/init.lua;";
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  const char* current = lua_tostring(L, -1);
  const std::string path = added + (current ? current : "");
  lua_pop(L, 1);
  lua_pushstring(L, path.c_str());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
#else
  (void)L;
#endif
}

// os.date without a time answers for midnight (local time) of the day given,
// so that a test of a script that types the date gives the same text every day.
void fixDate(lua_State* L, const char* date) {
  static const char chunk[] =
      "local day, date, time = ...\n"
      "local fixed = time{year = tonumber(day:sub(1, 4)), month = tonumber(day:sub(6, 7)),\n"
      "                   day = tonumber(day:sub(9, 10)), hour = 0}\n"
      "os.date = function(format, t) return date(format, t or fixed) end\n";
  if (luaL_loadbuffer(L, chunk, sizeof chunk - 1, "=--date") != 0) {
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, date);
  lua_getglobal(L, "os");
  lua_getfield(L, -1, "date");
  lua_getfield(L, -2, "time");
  lua_remove(L, -3);
  if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
}

void startRun(const RunSettings& settings, const Timeline& timeline) {
  if (settings.checking) forgetScriptRun();
  forgetKeyRoutes();
  closeKeyGate();
  captureMouseButtons(false);  // as the program starts: the script asks for the mouse
  captureMouseWheel(false);
  forgetRingPushes();
  forgetSentKeys();
  runEnd = timeline.end + settings.tail;
  runTail = settings.tail;
  mainCalled = false;
  checkingRun = settings.checking;
  afterChunk = settings.afterChunk;
  idleCalls = 0;
  spun = false;
  elapsedAtLastHook = 0;
  hooksWithoutTime = 0;
  hooksAllowed = settings.checking ? checkingHooksToStuck : hooksToStuck;
  setVirtualTick(settings.tickMicroseconds);
  startVirtualClock(timeline.events, settings.start);
  limitCall(0);
}

// A state the checker closes: no hook runs in its finalizers, and a
// finalizer that throws leaves the state to the leak it then is.
void closeState(lua_State* L) {
  lua_sethook(L, nullptr, 0, 0);
  try {
    lua_close(L);
  } catch (...) {
  }
}

}  // namespace

RunResult runTimeline(const RunSettings& settings, const Timeline& timeline) {
  startRun(settings, timeline);
  RunResult result;
  if (settings.script) setScriptFolder(settings.script);
  lua_State* L = newScriptState();  // in the command's run never closed, as in the program
  runState = L;
  if (L) {
    addLibraryFolders(L);
    if (settings.prepareState) settings.prepareState(L);
    if (settings.date) fixDate(L, settings.date);
    setProgramHook(L, countHook, hookInterval);
  }
  std::string detail;
  try {
    result.failure = runScript(L, settings.script, beforeMain, &detail, settings.text, settings.textCompiled);
    if (result.failure != ScriptFailure::none)
      result.end = RunEnd::failed;
    else if (spun)
      result.end = RunEnd::spun;
  } catch (const SimStuckScript&) {
    result.end = RunEnd::stuck;
  } catch (const ScriptExit& exit) {  // os.exit or a panic: the run ends, not the process
    result.end = RunEnd::exited;
    result.exitCode = exit.code;
    result.panicked = exit.panic;
  } catch (const ScriptInterrupt&) {  // the run is over: a sleep past the cut-off
  }
  if (result.end == RunEnd::failed) {
    result.message = L ? authorsMessage(L, result.failure, detail) : "not enough memory";
    releaseKeysOfEndedScript();  // as the program does, before its failure text
  }
  result.spunAt = spunAt;
  result.leftDown = heldKeyReleases();
  result.notQueued = notQueuedEvents();
  result.notTaken = eventsNotTaken();
  result.loneTaps = unansweredLoneTaps();
  result.heldWhileIdle = keysHeldWhileIdle();
  if (settings.checking && L) closeState(L);
  return result;
}

std::vector<std::string> leftBehindLines(const RunResult& result) {
  std::vector<std::string> lines;
  for (const KeyInput& release : result.leftDown)
    lines.push_back("left down at the end: " + keyInputName(release));
  for (const RoutedKey& key : result.notQueued)
    lines.push_back(
        std::string(key.route == KeyRoute::leftOut ? "left out, the ring full: "
                    : key.route == KeyRoute::busy  ? "passed, the script busy: "
                                                   : "passed, the ring full: ") +
        std::to_string(key.time) + " " + keyEventToken(key.vkCode, key.scanCode, key.keyUp, key.character));
  return lines;
}

unsigned allowedFaultNamed(const std::string& name) {
  if (name == "lone-alt") return allowLoneAlt;
  if (name == "lone-win") return allowLoneWin;
  if (name == "held-key") return allowHeldKey;
  return 0;
}

// A key held through an idle second and never released is told once, as
// left down at the end.
bool leftDownAtTheEnd(const RunResult& result, const KeyInput& release) {
  for (const KeyInput& left : result.leftDown)
    if (left.wVk == release.wVk && left.wScan == release.wScan && left.dwFlags == release.dwFlags) return true;
  return false;
}

std::vector<std::string> sentFaultLines(const RunResult& result, unsigned allowed) {
  std::vector<std::string> lines;
  if (!(allowed & allowHeldKey))
    for (const HeldKey& key : result.heldWhileIdle)
      if (!leftDownAtTheEnd(result, key.release))
        lines.push_back(std::string(isMouseButtonInput(key.release)
                                        ? "mouse button held with no button or key down for 1 s, at "
                                        : "held with no key down for 1 s, at ") +
                        std::to_string(key.time) + ": " + keyInputName(key.release));
  for (const LoneTap& tap : result.loneTaps) {
    if (allowed & (tap.kind == LoneKind::alt ? allowLoneAlt : allowLoneWin)) continue;
    lines.push_back(std::string("lone ") + loneKindName(tap.kind) + " sent at " + std::to_string(tap.time) + ": " +
                    keyInputName(tap.release) +
                    (tap.kind == LoneKind::alt ? " (it opens the menu bar)" : " (it opens the Start menu)"));
  }
  return lines;
}

std::string stuckMessage(bool checking) {
  return "the script ran on for " +
         std::to_string(hookInterval / 1000000 * (checking ? checkingHooksToStuck : hooksToStuck)) +
         " million instructions with the clock standing; in the simulator time passes only in tolv_sleep "
         "and between calls of main";
}

// tolv_simTrace(time, text): a decision of the library's (lua/tolvane/trace.lua),
// printed as a line among the output's; the program defines no such function.
static int simTrace(lua_State* L) {
  const auto time = static_cast<uint32_t>(luaL_checknumber(L, 1));
  const char* text = luaL_checkstring(L, 2);
  std::printf("%u %s\n", static_cast<unsigned>(time), text);
  return 0;
}

static void addTrace(lua_State* L) { lua_register(L, "tolv_simTrace", simTrace); }

// Whether the timeline hands the ring more key events at one instant than
// it holds: then the ring is full whatever the script does.
bool overflowsAtOnce(const Timeline& timeline) {
  size_t run = 0;
  for (size_t i = 0; i < timeline.events.size(); ++i) {
    const TimelineEvent& event = timeline.events[i];
    const bool key = event.action == TimelineAction::press || event.action == TimelineAction::release;
    if (!key) continue;
    run = (i > 0 && run > 0 && timeline.events[i - 1].at == event.at) ? run + 1 : 1;
    if (run > keyEventRingSize) return true;
  }
  return false;
}

int runSimulation(const SimOptions& options, const Timeline& timeline) {
  RunSettings settings{options.script.c_str(), nullptr};
  if (options.trace) settings.prepareState = addTrace;
  settings.start = options.start;
  settings.tail = options.tail;
  settings.tickMicroseconds = options.tickMicroseconds;
  if (!options.date.empty()) settings.date = options.date.c_str();
  TypedText typed = startTypedText(virtualKeyboard());
  typed.kana = options.kana;
  if (options.text) {
    showOutputLines(false);
    recordTypedText(&typed);
  }
  const RunResult result = runTimeline(settings, timeline);
  if (options.text) {
    recordTypedText(nullptr);
    showOutputLines(true);
    std::fputs((typedString(typed) + "\n").c_str(), stdout);
  }
  std::fflush(stdout);
  int status = simCompleted;
  switch (result.end) {
    case RunEnd::failed:
      platformShowFailure(scriptFailureText(result.failure));
      if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
      status = simFailed;
      break;
    case RunEnd::stuck:
      std::fprintf(stderr, "tolvane-sim: %s\n", stuckMessage(false).c_str());
      status = simStuck;
      break;
    case RunEnd::exited:
      status = result.exitCode;
      break;
    case RunEnd::completed:
    case RunEnd::spun:
      break;
  }
  std::vector<std::string> lines = leftBehindLines(result);
  for (const std::string& line : sentFaultLines(result, options.allowed)) lines.push_back(line);
  for (const std::string& line : lines) std::fprintf(stderr, "tolvane-sim: %s\n", line.c_str());
  if (!result.notQueued.empty() && overflowsAtOnce(timeline))
    std::fprintf(stderr, "%s",
                 ("tolvane-sim: the ring holds " + std::to_string(keyEventRingSize) +
                  " events, and the timeline gives more at one instant: the simulator hands them over at once, "
                  "which no keyboard does; put t:1 between them\n")
                     .c_str());
  if (options.strict && status == simCompleted && !lines.empty()) status = simLeftBehind;
  return status;
}
