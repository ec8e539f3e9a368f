#ifndef TOLVANE_SIM_RUN_H
#define TOLVANE_SIM_RUN_H

// One run of a script against a timeline, with the program's own script state
// and the same Lua calls as the program's host: the chunk once, then the
// global main back to back; and what the run left behind.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "script/host.h"
#include "sim/options.h"
#include "sim/ring_watch.h"
#include "sim/send_watch.h"
#include "sim/timeline.h"

constexpr int simCompleted = 0;
constexpr int simFailed = 1;      // one of the three failure texts
constexpr int simStuck = 3;       // the script kept running without the clock moving
constexpr int simLeftBehind = 4;  // --strict: a key left down, one the full ring turned away, a fault on the way

// The faults that a script may mean, each turned off by its name (--allow).
enum AllowedFault : unsigned { allowLoneAlt = 1, allowLoneWin = 2, allowHeldKey = 4 };
// The flag of a name, "lone-alt", "lone-win" or "held-key"; 0 for none.
unsigned allowedFaultNamed(const std::string& name);

enum class RunEnd {
  completed,
  failed,  // one of the failure texts
  stuck,   // it ran on with the clock standing
  exited,  // os.exit
  spun,    // the checker's runs: two calls of main in a row that neither let time pass nor took an event
};

struct RunResult {
  RunEnd end = RunEnd::completed;
  ScriptFailure failure = ScriptFailure::none;
  std::string message;                // a failure's, in the script author's terms
  int exitCode = 0;                   // os.exit's, or 1 after an error outside any protected call
  bool panicked = false;              // that error
  uint32_t spunAt = 0;                // the reading at which the first of those calls began
  std::vector<KeyInput> leftDown;     // what the script sent down and not up, as the releases
  std::vector<RoutedKey> notQueued;   // what the full ring turned away
  size_t notTaken = 0;                // events still unread at the end
  std::vector<LoneTap> loneTaps;      // lone Alt and Win taps sent that no tap of the keyboard answered
  std::vector<HeldKey> heldWhileIdle;  // the first key held through a second with no key down
};

struct RunSettings {
  const char* script;         // the file's name
  const std::string* text;    // its text, already read; null: the interpreter reads the file
  bool textCompiled = false;  // text is the checker's compiled chunk
  uint32_t start = 0;
  uint32_t tail = 1000;
  uint64_t tickMicroseconds = 0;
  // The checker's runs: everything fresh (a new state, closed at the end; an
  // empty ring, input array and held-key sets), os.exit a finding like any
  // other, a spin an end of the run, and a shorter patience with a script
  // that runs on with the clock standing.
  bool checking = false;
  void (*prepareState)(lua_State* L) = nullptr;  // after the state is made, before the chunk
  // A run of the chunk alone: no main is called, and this reads the state
  // once the chunk has run (sim/probe.h).
  void (*afterChunk)(lua_State* L) = nullptr;
};

RunResult runTimeline(const RunSettings& settings, const Timeline& timeline);

// What the run left behind, one line each: "left down at the end: vk 0xa2  #
// lctrl", "passed, the ring full: 120 d:a".
std::vector<std::string> leftBehindLines(const RunResult& result);
// What the user saw on the way that the script did not mean, but those
// allowed: "lone Alt sent at 120: scan 0x38  # lalt (it opens the menu bar)",
// "held with no key down for 1 s, at 1150: scan 0x2a  # lshift".
std::vector<std::string> sentFaultLines(const RunResult& result, unsigned allowed);
// The message of a run stopped with the clock standing.
std::string stuckMessage(bool checking);

// The command's run: prints as the simulator does and returns its exit code.
int runSimulation(const SimOptions& options, const Timeline& timeline);

#endif
