#ifndef TOLVANE_HOST_H
#define TOLVANE_HOST_H

// The script host, in steps that the program's script thread and the
// simulator both build on: make the state, run the chunk, call main, map a
// failure to its text. runScript puts them together into the one loop.

#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "script/failure_texts.h"

enum class ScriptFailure {
  none,   // the run was stopped by its caller
  load,   // main.lua cannot be loaded, or its chunk fails
  main,   // a call of main fails
  other,  // anything else that ends the script: a script function's failure, no memory
};

const char16_t* scriptFailureText(ScriptFailure failure);

// Thrown by a caller's hook or service to end a run with no failure; it
// passes through runScript to the caller.
struct ScriptInterrupt {};

// The script ends the program: os.exit with its code, or a Lua error outside
// any protected call (the library's panic) with code 1. Thrown on the
// script thread, through the script's own pcall, to the host's caller.
struct ScriptExit : ScriptInterrupt {
  int code;
  bool panic = false;  // the error, not os.exit
};

// A fresh interpreter with the standard libraries and the script functions,
// os.exit and the panic handler throwing ScriptExit, the pattern
// functions guarded (script/guards.h), and debug.sethook and debug.gethook
// the program's (script/hooks.h); nullptr when there is no memory for one.
lua_State* newScriptState();

// One step each; a Lua error ends the step with its failure, its error value
// left on the stack. Other exceptions pass through.
ScriptFailure runScriptChunk(lua_State* L, const char* fileName);
// The same chunk from the file's text, read once by a caller that runs the
// script many times (the simulator's checker): the same messages, the same
// skipped first line when it begins with '#', the same byte-order mark skipped
// and binary chunks refused (script/files.h).
ScriptFailure runScriptChunkText(lua_State* L, const char* fileName, const std::string& text);
// A chunk that the simulator's checker compiled from the file's text, read
// as above: loaded as it is, the one binary chunk ever loaded.
ScriptFailure runCompiledChunk(lua_State* L, const char* fileName, const std::string& chunk);
ScriptFailure callScriptMain(lua_State* L);
// Runs the chunk that a caller has loaded, at the top of the stack.
ScriptFailure runLoadedChunk(lua_State* L);

// Runs the chunk, then calls the global main back to back, each call after
// beforeMain (when given) has agreed, until a step fails or beforeMain says
// no. Returns how the run ended; detail, when given, receives the
// interpreter's error message or the exception's text. text, when given, is
// the file's, already read, or compiled from it by the checker; with neither
// text nor fileName, the chunk is already loaded at the top of the stack.
ScriptFailure runScript(lua_State* L, const char* fileName, bool (*beforeMain)() = nullptr,
                        std::string* detail = nullptr, const std::string* text = nullptr, bool compiled = false);

// Empties the ring and the input array and forgets the held keys, sending
// nothing: for a caller that runs one script after another in one process
// (the simulator's checker). The program never calls it.
void forgetScriptRun();

// After a failure: the keys the script left down are released, as the
// program's own injections, before anything else can happen.
void releaseKeysOfEndedScript();

// The interpreter's message, as the script's author reads it, for the box
// and the simulator's --lua-errors alike; L is the failed script's state.
std::string authorsMessage(lua_State* L, ScriptFailure failure, const std::string& detail);

// The box of a failure: its fixed text, then, after a blank line, what went
// wrong as the interpreter says it, cut at failureDetailLines lines or
// failureDetailUnits units; the text alone when there is no message.
std::u16string failureBoxText(const char16_t* text, const std::string& detail);

// Where the script is: fileName in the current folder, else in the
// executable's (UTF-8, the path to load). When it is in neither, found is
// false and folders names those looked in.
struct ScriptLocation {
  bool found = false;
  std::string path;
  std::vector<std::string> folders;
};
ScriptLocation locateScript(const char* fileName);

// The box's text when the script is in no folder: missingScriptText, then
// each folder on a line of its own.
std::u16string missingScriptBox(const std::vector<std::string>& folders);

// Closes a state whose script has ended, with its finalizers.
void closeEndedScriptState(lua_State* L);

// One run of the script found: after a failure, the state closed, the
// releases and the failure's box with the message, and nothing is returned. When the
// script ends the program instead (os.exit, a panic), its exit code: the
// program then ends as its Exit ends it, the releases included.
std::optional<int> runScriptHost(const char* fileName);

#endif
