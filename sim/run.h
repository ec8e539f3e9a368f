#ifndef TOLVANE_SIM_RUN_H
#define TOLVANE_SIM_RUN_H

// One run of a script against a timeline, with the program's own script state
// and the same Lua calls as the program's host: the chunk once, then the
// global main back to back. Returns the process's exit code.

#include "sim/options.h"
#include "sim/timeline.h"

constexpr int simCompleted = 0;
constexpr int simFailed = 1;  // one of the three failure texts
constexpr int simStuck = 3;   // the script kept running without the clock moving

int runSimulation(const SimOptions& options, const Timeline& timeline);

#endif
