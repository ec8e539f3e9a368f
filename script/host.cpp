#include "script/host.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "app/platform.h"
#include "script/api.h"
#include "synthesis/synthesis.h"

const char16_t failureLoad[] = u"main.lua 実行時にエラーが発生しました．";
const char16_t failureMain[] = u"main.lua > main() 実行時にエラーが発生しました．";
const char16_t failureOther[] = u"main.lua が正常に実行できません．";

const ScriptFunction scriptFunctions[11] = {
    {"tolv_getTime", tolv_getTime},
    {"tolv_sleep", tolv_sleep},
    {"tolv_inputArray_size", tolv_inputArray_size},
    {"tolv_inputArray_at", tolv_inputArray_at},
    {"tolv_inputArray_erase", tolv_inputArray_erase},
    {"tolv_sendVkCode", tolv_sendVkCode},
    {"tolv_sendScanCode", tolv_sendScanCode},
    {"tolv_sendUnicodeCharacter", tolv_sendUnicodeCharacter},
    {"tolv_isImeEnabled", tolv_isImeEnabled},
    {"tolv_enableIme", tolv_enableIme},
    {"tolv_disableIme", tolv_disableIme},
};

lua_State* newScriptState() {
  lua_State* L = luaL_newstate();
  if (!L) throw failureOther;  // no memory for a state: nothing can run
  luaL_openlibs(L);
  for (const ScriptFunction& f : scriptFunctions) lua_register(L, f.name, f.function);
  return L;
}

// The failure's error value stays on the stack unread: the user sees only the
// fixed texts, never the interpreter's message.
static void runChunk(lua_State* L, const char* fileName) {
  if (luaL_loadfile(L, fileName) != 0) throw failureLoad;
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) throw failureLoad;  // results stay, unused
}

// main is looked up anew before every call; there is no pause between calls.
[[noreturn]] static void callMainForever(lua_State* L) {
  for (;;) {
    lua_getfield(L, LUA_GLOBALSINDEX, "main");  // may run a metamethod of _G
    if (lua_pcall(L, 0, 0, 0) != 0) throw failureMain;
  }
}

void runScriptHost(const char* fileName) {
  try {
    lua_State* L = newScriptState();  // never closed: abandoned on failure
    runChunk(L, fileName);
    callMainForever(L);
  } catch (const char16_t* text) {
    platformShowFailure(text);
  } catch (...) {  // the script functions' own failures pass through Lua to here
    platformShowFailure(failureOther);
  }
}
