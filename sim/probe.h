#ifndef TOLVANE_SIM_PROBE_H
#define TOLVANE_SIM_PROBE_H

// What the simulator learns from a script before it runs it: its chunk is
// run once, alone, in a fresh state with its output silenced, and what it
// left in the helper library is read: the layout given to tv.layout, the
// programs named in tv.app conditions and the keys its rules name; and whether it captures the mouse. A chunk that fails to load or fails
// says so here.

#include <string>
#include <vector>

#include "script/host.h"
#include "sim/keynames.h"

struct NamedApp {
  std::string program;
  std::string windowClass;  // empty: any class
};

struct ScriptProbe {
  ScriptFailure failure = ScriptFailure::none;
  std::string message;  // the interpreter's, in the script author's terms
  std::string layout;   // tv.layout()'s answer; empty without the library
  std::vector<NamedApp> apps;
  std::vector<std::string> keys;  // the library's names of the keys the chunk named, in order
  bool capturesButtons = false;  // the chunk asked for the mouse's buttons (tolv_captureMouse)
  bool capturesWheel = false;    // and for the wheel
};

// text: the file's (the checker's compiled chunk when textCompiled), or null to
// read the file.
ScriptProbe probeScript(const char* script, const std::string* text, bool textCompiled = false);

// The layout of --layout when it is given, else the script's, else jp.
const KeyLayout& layoutOfRun(const std::string& option, const ScriptProbe& probe);

#endif
