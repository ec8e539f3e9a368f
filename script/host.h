#ifndef TOLVANE_HOST_H
#define TOLVANE_HOST_H

// The script host: creates the interpreter, registers the script functions,
// runs the script's chunk and then calls its global main back to back until a
// call fails. Failures end in a box with one of three fixed texts.

extern "C" {
#include <lua.h>
}

extern const char16_t failureLoad[];  // A: the file cannot be loaded or its chunk fails
extern const char16_t failureMain[];  // B: a call of main fails
extern const char16_t failureOther[]; // C: any other failure that ends the script

struct ScriptFunction {
  const char* name;
  lua_CFunction function;
};
extern const ScriptFunction scriptFunctions[11];

// A fresh interpreter with the standard libraries and the script functions;
// throws failureOther when no state can be made.
lua_State* newScriptState();

// Runs the script in fileName on the calling thread until it fails, shows the
// failure and returns. Returns only after a failure.
void runScriptHost(const char* fileName);

#endif
