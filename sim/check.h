#ifndef TOLVANE_SIM_CHECK_H
#define TOLVANE_SIM_CHECK_H

// tolvane-sim --check: the script on random timelines, each run in a fresh
// state, and the first failure shrunk to the shortest timeline that shows it.
// A timeline fails when the script raises an error, ends the simulation
// (os.exit), runs on with the clock standing or spins, leaves a key down,
// loses an event to the full ring, or leaves an event untaken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/generate.h"
#include "sim/options.h"
#include "sim/run.h"

constexpr int simCheckFailed = 5;

enum class Fault { none, failure, exit, stuck, spin, notQueued, leftDown, notTaken };

Fault faultOf(const RunResult& result);

struct CheckPlan {
  std::string script;     // the file's name
  std::string text;       // its chunk, read and compiled once
  bool compiled = false;  // text is the compiled chunk, not the file's text
  std::vector<CheckKey> keys;
  uint64_t seed = 0;
  uint32_t runs = 500;
  uint32_t start = 0;
  uint32_t tail = 1000;
  uint64_t tickMicroseconds = 0;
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

// The command: prints what it found and returns the exit code.
int runCheck(const SimOptions& options);

#endif
