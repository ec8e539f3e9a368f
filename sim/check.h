#ifndef TOLVANE_SIM_CHECK_H
#define TOLVANE_SIM_CHECK_H

// tolvane-sim --check: the script on random timelines, each run in a fresh
// state, and the first failure shrunk to the shortest timeline that shows it.
// A timeline fails when the script raises an error, ends the simulation
// (os.exit), runs on with the clock standing or spins, leaves a key down,
// loses an event to the full ring, sends a lone Alt or Win tap that no lone
// tap of the keyboard asked for, holds a key through a second with no key
// down, or leaves an event untaken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/generate.h"
#include "sim/options.h"
#include "sim/run.h"

constexpr int simCheckFailed = 5;

enum class Fault { none, failure, exit, stuck, spin, notQueued, leftDown, heldKey, loneAlt, loneWin, notTaken };

// The first fault of a run, those allowed (AllowedFault flags) left out.
Fault faultOf(const RunResult& result, unsigned allowed = 0);

struct CheckPlan {
  std::string script;     // the file's name
  std::string text;       // its chunk, read and compiled once
  bool compiled = false;  // text is the compiled chunk, not the file's text
  const KeyLayout* layout = &japaneseLayout();
  bool layoutGiven = false;  // by --layout, not by the script
  std::vector<CheckKey> keys;
  bool keysGiven = false;              // by --keys
  std::vector<std::string> keysNamed;  // the keys the script names, added to the default ones
  std::vector<std::string> contexts;   // the app:, ime: and imemode: tokens drawn among the keys
  std::string prefix;                  // the app: of --app and a space, before every timeline
  unsigned allowed = 0;                // AllowedFault flags
  uint64_t seed = 0;
  uint32_t runs = 500;
  uint32_t start = 0;
  uint32_t tail = 1000;
  uint64_t tickMicroseconds = 0;
  std::string date;              // --date
  size_t eventsPerTimeline = 0;  // 0: each timeline draws its own length, 2 to 80
};

struct CheckSearch {
  size_t timelines = 0;  // tried
  size_t events = 0;     // their key events, repeats included
  bool found = false;
  size_t failingTimeline = 0;  // 1-based
  std::vector<Step> steps;     // the failing timeline
  RunResult result;            // its run
};

// Reads and compiles the script into the plan; false when it cannot be read.
bool loadCheckScript(const std::string& fileName, CheckPlan& plan);

// Timeline number index of a plan (0-based): the same on every build.
std::vector<Step> planTimeline(const CheckPlan& plan, size_t index);

// Runs the plan's timelines until one fails, with the script's output and
// the simulator's lines silenced.
CheckSearch searchForFault(const CheckPlan& plan);

// The plan of the options, but for its seed: the script read, compiled and
// its chunk run once (its layout, its programs); simCompleted, or the exit
// code of what went wrong, which it printed.
int planCheck(const SimOptions& options, CheckPlan& plan);

// The command: prints what it found and returns the exit code.
int runCheck(const SimOptions& options);

#endif
