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
    registerScriptFunctions(L);
  } catch (const ScriptExit&) {
    return nullptr;  // the state is left as it is
  }
  return L;
}

// The chunk's results stay on the stack, unused.
ScriptFailure runScriptChunk(lua_State* L, const char* fileName) {
  const std::string chunkName = std::string("@") + fileName;
  if (loadScriptFile(L, fileName, chunkName.c_str()) != 0) return ScriptFailure::load;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
}

// As every loader of the script reads a file (script/files.h).
ScriptFailure runScriptChunkText(lua_State* L, const char* fileName, const std::string& text) {
  const std::string chunkName = std::string("@") + fileName;
  if (loadScriptText(L, text.data(), text.size(), chunkName.c_str()) != 0) return ScriptFailure::load;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
}

ScriptFailure runCompiledChunk(lua_State* L, const char* fileName, const std::string& chunk) {
  const std::string chunkName = std::string("@") + fileName;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName.c_str()) != 0) return ScriptFailure::load;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return ScriptFailure::load;
  return ScriptFailure::none;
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
  if (!text) return runScriptChunk(L, fileName);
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

// UTF-16 of UTF-8 text; a byte that begins no character becomes U+FFFD.
static void appendUtf16(std::u16string& out, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t j = 1; j < length; ++j) code = (code << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
}

std::u16string missingScriptBox(const std::vector<std::string>& folders) {
  std::u16string text = missingScriptText;
  for (const std::string& folder : folders) {
    text += u'\n';
    appendUtf16(text, folder);
  }
  return text;
}

// The user sees only the fixed texts, never the interpreter's message. The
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
  lua_State* L = newScriptState();
  ScriptFailure failure = ScriptFailure::other;
  try {
    failure = runScript(L, location.path.c_str());
  } catch (const ScriptExit& exit) {
    return exit.code;  // the state stays: the process ends
  }
  releaseKeysOfEndedScript();
  closeEndedScriptState(L);
  releaseKeysOfEndedScript();
  closeKeyGate();
  platformShowFailure(scriptFailureText(failure));
  return std::nullopt;
}
