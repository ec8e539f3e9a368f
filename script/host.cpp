#include "script/host.h"

#include <cstdio>
#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "capture/key_routes.h"
#include "capture/keyqueue.h"
#include "capture/own_injection.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "script/files.h"
#include "script/functions.h"
#include "script/guards.h"
#include "script/hooks.h"
#include "script/main_file.h"
#include "script/utf16_text.h"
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

// The library would end the process on the spot, on the script thread; the
// program ends instead, as os.exit ends it.
static int panicExit(lua_State*) { throw ScriptExit{{}, 1, true}; }

// Whatever the argument, the program ends: a number (or a string that reads
// as one) is the code; none, nil and true are 0, as in later Lua; false and
// any other value 1.
static int exitCodeOf(lua_State* L) {
  if (lua_isnumber(L, 1)) return static_cast<int>(lua_tointeger(L, 1));
  if (lua_isnoneornil(L, 1)) return 0;
  if (lua_isboolean(L, 1)) return lua_toboolean(L, 1) ? 0 : 1;
  return 1;
}

static int exitFromScript(lua_State* L) { throw ScriptExit{{}, exitCodeOf(L)}; }

static void replaceExit(lua_State* L) {
  lua_getglobal(L, "os");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, exitFromScript);
    lua_setfield(L, -2, "exit");
  }
  lua_pop(L, 1);
}

lua_State* newScriptState() {
  lua_State* L = luaL_newstate();
  if (!L) return nullptr;
  lua_atpanic(L, panicExit);
  try {  // outside any protected call: no memory for these reaches the panic
    luaL_openlibs(L);
    installScriptFiles(L);
    replaceExit(L);
    guardPatternFunctions(L);
    guardFinalizers(L);
    installScriptHooks(L);
    registerScriptFunctions(L);
  } catch (const ScriptExit&) {
    return nullptr;  // the state is left as it is
  }
  return L;
}

// The chunk's results stay on the stack, unused.
ScriptFailure runScriptChunk(lua_State* L, const char* fileName) {
  if (loadMainFile(L, fileName) != 0) return ScriptFailure::load;
  return runLoadedChunk(L);
}

ScriptFailure runLoadedChunk(lua_State* L) {
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
}

// As every loader of the script reads a file (script/files.h).
ScriptFailure runScriptChunkText(lua_State* L, const char* fileName, const std::string& text) {
  const std::string chunkName = std::string("@") + fileName;
  if (loadScriptText(L, text.data(), text.size(), chunkName.c_str()) != 0) return ScriptFailure::load;
  return runLoadedChunk(L);
}

ScriptFailure runCompiledChunk(lua_State* L, const char* fileName, const std::string& chunk) {
  const std::string chunkName = std::string("@") + fileName;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName.c_str()) != 0) return ScriptFailure::load;
  return runLoadedChunk(L);
}

// main is looked up anew before every call, outside the protected call: an
// error there, from a metamethod of _G, reaches the panic handler, and the
// program ends with code 1.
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

static ScriptFailure runChunk(lua_State* L, const char* fileName, const std::string* text, bool compiled) {
  if (!text) return fileName ? runScriptChunk(L, fileName) : runLoadedChunk(L);
  return compiled ? runCompiledChunk(L, fileName, *text) : runScriptChunkText(L, fileName, *text);
}

static ScriptFailure runSteps(lua_State* L, const char* fileName, bool (*beforeMain)(), const std::string* text,
                              bool compiled) {
  ScriptFailure failure = runChunk(L, fileName, text, compiled);
  while (failure == ScriptFailure::none) {
    if (beforeMain && !beforeMain()) return ScriptFailure::none;
    failure = callScriptMain(L);
  }
  return failure;
}

// The script functions' own failures are C++ exceptions: they pass through
// the interpreter's protected calls to here.
ScriptFailure runScript(lua_State* L, const char* fileName, bool (*beforeMain)(), std::string* detail,
                        const std::string* text, bool compiled) {
  if (!L) return ScriptFailure::other;
  try {
    const ScriptFailure failure = runSteps(L, fileName, beforeMain, text, compiled);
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

// lua_close runs the finalizers under a protected call of its own, also
// after an exception has left the interpreter's frames; a C++ exception from
// one of them leaves the state as it is.
void closeEndedScriptState(lua_State* L) {
  if (!L) return;
  try {
    lua_close(L);
  } catch (...) {
  }
}

// The interpreter's message, as the script's author reads it: the failed call
// of a main that is no function names main; a failure of memory says so.
std::string authorsMessage(lua_State* L, ScriptFailure failure, const std::string& detail) {
  if (failure == ScriptFailure::main && detail.rfind("attempt to call a ", 0) == 0 && detail.size() > 24 &&
      detail.compare(detail.size() - 6, 6, " value") == 0) {
    lua_pushstring(L, "main");
    lua_rawget(L, LUA_GLOBALSINDEX);  // no metamethod runs here
    const std::string type = luaL_typename(L, -1);
    lua_pop(L, 1);
    return "main is not a function: the global main is " + (type == "nil" ? type : "a " + type);
  }
  if (detail == "std::bad_alloc") return "not enough memory";
  return detail;
}

// Whole lines while they fit; a line longer than what is left is cut within,
// never inside a surrogate pair.
std::u16string failureBoxText(const char16_t* text, const std::string& detail) {
  std::u16string box = text;
  if (detail.empty()) return box;
  const std::u16string message = utf16OfUtf8(detail);
  size_t end = 0;
  for (size_t lines = 0; end < message.size() && lines < failureDetailLines; ++lines) {
    const size_t lineEnd = message.find(u'\n', end);
    end = lineEnd == std::u16string::npos ? message.size() : lineEnd + 1;
  }
  if (end > 0 && message[end - 1] == u'\n') --end;
  if (end > failureDetailUnits) {
    end = failureDetailUnits;
    if (message[end] >= 0xDC00 && message[end] < 0xE000) --end;  // a low surrogate stays with its high one
  }
  return box + u"\n\n" + message.substr(0, end);
}

static bool readable(const std::string& path) {
  std::FILE* file = openFileUtf8(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// A program started from a Run key or a scheduled task often has another
// current folder (System32): the script beside the executable is found too.
ScriptLocation locateScript(const char* fileName) {
  ScriptLocation location;
  if (readable(fileName)) {
    location.found = true;
    location.path = fileName;
    return location;
  }
  location.folders.push_back(currentFolderUtf8());
  const std::string programFolder = programFolderUtf8();
  if (!programFolder.empty() && programFolder != location.folders[0]) {
    const std::string beside = programFolder + pathSeparator + fileName;
    if (readable(beside)) {
      location.found = true;
      location.path = beside;
      return location;
    }
    location.folders.push_back(programFolder);
  }
  return location;
}

std::u16string missingScriptBox(const std::vector<std::string>& folders) {
  std::u16string text = missingScriptText;
  for (const std::string& folder : folders) text += u'\n' + utf16OfUtf8(folder);
  return text;
}

// The user sees the fixed text and, below it, the interpreter's message. The
// keys come back first: the script's finalizers, which run as the state is
// closed, are the script's and may never end (no hook runs in them). Its
// memory is returned before the box, which waits for the user; what the
// finalizers sent is released too. Meanwhile the keys pass to the system, so
// that the user can answer the box, fix main.lua and save it.
std::optional<int> runScriptHost(const char* fileName) {
  const ScriptLocation location = locateScript(fileName);
  if (!location.found) {
    closeKeyGate();
    platformShowFailure(missingScriptBox(location.folders).c_str());
    return std::nullopt;
  }
  setScriptFolder(location.path);
  lua_State* L = newScriptState();
  ScriptFailure failure = ScriptFailure::other;
  std::string detail;
  try {
    failure = runScript(L, location.path.c_str(), nullptr, &detail);
  } catch (const ScriptExit& exit) {
    return exit.code;  // the state stays: the process ends
  }
  detail = L ? authorsMessage(L, failure, detail) : "not enough memory";
  releaseKeysOfEndedScript();
  closeEndedScriptState(L);
  releaseKeysOfEndedScript();
  closeKeyGate();
  platformShowFailure(failureBoxText(scriptFailureText(failure), detail).c_str());
  return std::nullopt;
}
