#include "script/host.h"

#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "capture/key_routes.h"
#include "capture/keyqueue.h"
#include "capture/own_injection.h"
#include "platform/platform.h"
#include "script/functions.h"
#include "synthesis/held_keys.h"

const char16_t* scriptFailureText(ScriptFailure failure) {
  switch (failure) {
    case ScriptFailure::load:
      return loadFailureText;
    case ScriptFailure::main:
      return mainFailureText;
    default:
      return otherFailureText;
  }
}

lua_State* newScriptState() {
  lua_State* L = luaL_newstate();
  if (!L) return nullptr;
  luaL_openlibs(L);
  registerScriptFunctions(L);
  return L;
}

// The chunk's results stay on the stack, unused.
ScriptFailure runScriptChunk(lua_State* L, const char* fileName) {
  if (luaL_loadfile(L, fileName) != 0) return ScriptFailure::load;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
}

// As luaL_loadfile reads a file: a first line that begins with '#' is
// skipped, its line ending kept so that the lines keep their numbers.
ScriptFailure runScriptChunkText(lua_State* L, const char* fileName, const std::string& text) {
  const std::string chunkName = std::string("@") + fileName;
  size_t skipped = 0;
  if (!text.empty() && text[0] == '#') {
    skipped = text.find('\n');
    if (skipped == std::string::npos) skipped = text.size();
  }
  if (luaL_loadbuffer(L, text.data() + skipped, text.size() - skipped, chunkName.c_str()) != 0)
    return ScriptFailure::load;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
}

// main is looked up anew before every call, outside the protected call: an
// error there, from a metamethod of _G, reaches the library's panic handler.
ScriptFailure callScriptMain(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "main");
  if (lua_pcall(L, 0, 0, 0) != 0) return ScriptFailure::main;
  return ScriptFailure::none;
}

static std::string luaErrorMessage(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  if (message) return message;
  return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

static ScriptFailure runSteps(lua_State* L, const char* fileName, bool (*beforeMain)(), const std::string* text) {
  ScriptFailure failure = text ? runScriptChunkText(L, fileName, *text) : runScriptChunk(L, fileName);
  while (failure == ScriptFailure::none) {
    if (beforeMain && !beforeMain()) return ScriptFailure::none;
    failure = callScriptMain(L);
  }
  return failure;
}

// The script functions' own failures are C++ exceptions: they pass through
// the interpreter's protected calls to here.
ScriptFailure runScript(lua_State* L, const char* fileName, bool (*beforeMain)(), std::string* detail,
                        const std::string* text) {
  if (!L) return ScriptFailure::other;
  try {
    const ScriptFailure failure = runSteps(L, fileName, beforeMain, text);
    if (detail && failure != ScriptFailure::none) *detail = luaErrorMessage(L);
    return failure;
  } catch (const ScriptInterrupt&) {
    throw;
  } catch (const std::exception& e) {
    if (detail) *detail = e.what();
  } catch (...) {
  }
  return ScriptFailure::other;
}

static bool forgetKeyInput(const KeyInput&) { return true; }

void forgetScriptRun() {
  ringWriteCount.store(0);
  ringWriteBegun.store(0);
  ringReadCount.store(0);
  inputArray.clear();
  inputWaiterWaiting.store(false);
  forgetKeyRoutes();
  closeKeyGate();
  if (!heldKeyReleases().empty()) releaseHeldKeys(forgetKeyInput);  // reads are cheaper than the exchanges
}

void releaseKeysOfEndedScript() { releaseHeldKeys(sendOwnKeyInput); }

// The user sees only the fixed texts, never the interpreter's message. The
// box waits for the user; no key of the script's may stay down meanwhile,
// and the keys pass to the system, so that the user can answer the box, fix
// main.lua and save it.
void runScriptHost(const char* fileName) {
  lua_State* L = newScriptState();  // never closed: abandoned after the failure
  const ScriptFailure failure = runScript(L, fileName);
  releaseKeysOfEndedScript();
  closeKeyGate();
  platformShowFailure(scriptFailureText(failure));
}
