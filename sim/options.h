#ifndef TOLVANE_SIM_OPTIONS_H
#define TOLVANE_SIM_OPTIONS_H

// The simulator's command line, read by a pure function:
//   tolvane-sim [options] SCRIPT TIMELINE
//   tolvane-sim [options] SCRIPT -f FILE      (FILE "-" is standard input)
//   tolvane-sim --check SCRIPT [--runs N] [--seed S] [--keys NAMES] [--apps APPS] [--app APP] ...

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
  bool strict = false;            // what the run left behind or a fault on the way ends it with simLeftBehind
  unsigned allowed = 0;           // --allow: AllowedFault flags (sim/run.h)
  bool text = false;              // print what the script types (sim/typed_text.h) instead of the lines
  bool trace = false;             // print the library's decisions (tolv_simTrace) among the lines
  // --check: the script on random timelines.
  bool check = false;
  uint32_t runs = 500;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string keys;  // the names given, separated by commas; empty for the default set
  std::string apps;  // --apps: PROGRAM:CLASS items separated by commas, brought to the front now and then
  std::string app;   // --app: PROGRAM:CLASS in front for the whole check
  std::string layout;  // --layout: "jp" or "us"; empty: the one the script gives tv.layout, else jp
  std::string date;    // --date: "YYYY-MM-DD", the day os.date answers; empty: the real clock's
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
