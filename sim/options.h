#ifndef TOLVANE_SIM_OPTIONS_H
#define TOLVANE_SIM_OPTIONS_H

// The simulator's command line, read by a pure function:
//   tolvane-sim [options] SCRIPT TIMELINE
//   tolvane-sim [options] SCRIPT -f FILE      (FILE "-" is standard input)
//   tolvane-sim --check SCRIPT [--runs N] [--seed S] [--keys NAMES] [--tick MS]

#include <cstdint>
#include <string>

struct SimOptions {
  std::string script;
  std::string timeline;  // the text, or the file's name with fromFile
  bool fromFile = false;
  uint32_t start = 0;             // the clock's first reading
  uint32_t tail = 1000;           // how long the run goes on after the last event
  uint64_t tickMicroseconds = 0;  // the system timer's period; 0: every millisecond
  bool luaErrors = false;         // also print the interpreter's message of a failure
  bool strict = false;  // a key left down or one the full ring turned away ends the run with simLeftBehind
  // --check: the script on random timelines.
  bool check = false;
  uint32_t runs = 500;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string keys;  // the names given, separated by commas; empty for the default set
  bool help = false;
};

struct OptionsReading {
  bool ok = true;
  SimOptions options;
  std::string error;  // names the argument and its position when !ok
};

extern const char simUsage[];
extern const char simUsageHint[];  // one line, after an error

OptionsReading parseOptions(int argc, const char* const* argv);

#endif
