#include "script/hooks.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lstate.h>
}

namespace {

// Registry keys: the program's hook and its count, and the table of the
// script's hooks, one entry for each thread that has one (weak keys).
char programHookKey;
char programCountKey;
char scriptHooksKey;

// A script's hook: an array in its thread's entry.
enum ScriptHookField {
  hookFunction = 1,
  hookMask,     // call, return and line, as lua_sethook's mask
  hookCount,    // the script's count, 0 for none
  programLeft,  // instructions to the program's next count
  scriptLeft,   // instructions to the script's next count
  hookRunning,  // the script's hook is running on this thread
};

struct ProgramHook {
  lua_Hook hook = nullptr;
  int count = 0;
};

ProgramHook programHook(lua_State* L) {
  ProgramHook program;
  lua_pushlightuserdata(L, &programHookKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_islightuserdata(L, -1)) program.hook = reinterpret_cast<lua_Hook>(lua_touserdata(L, -1));
  lua_pushlightuserdata(L, &programCountKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  program.count = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 2);
  if (!program.hook || program.count <= 0) return {};
  return program;
}

void setProgramHookAlone(lua_State* L1, const ProgramHook& program) {
  lua_sethook(L1, program.hook, program.hook ? LUA_MASKCOUNT : 0, program.count);
}

void pushScriptHooks(lua_State* L) {
  lua_pushlightuserdata(L, &scriptHooksKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

int field(lua_State* L, int entry, ScriptHookField at) {
  lua_rawgeti(L, entry, at);
  const int value = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return value;
}

void setField(lua_State* L, int entry, ScriptHookField at, int value) {
  lua_pushinteger(L, value);
  lua_rawseti(L, entry, at);
}

void sharedHook(lua_State* L, lua_Debug* ar);

// The next count is the nearer of the program's and the script's.
void schedule(lua_State* L1, int mask, const ProgramHook& program, int untilProgram, int untilScript) {
  int next = program.hook ? untilProgram : 0;
  if (untilScript > 0 && (next == 0 || untilScript < next)) next = untilScript;
  lua_sethook(L1, sharedHook, mask | (next > 0 ? LUA_MASKCOUNT : 0), next);
}

// The instructions run since the thread's count last began, taken off the
// program's count and, unless the script's own hook ran them, the script's;
// the next count then begins.
void settle(lua_State* L, int entry, const ProgramHook& program, bool forScript) {
  const int used = (L->hookmask & LUA_MASKCOUNT) ? L->basehookcount - L->hookcount : 0;
  const int scriptCount = field(L, entry, hookCount);
  int untilProgram = field(L, entry, programLeft) - used;
  int untilScript = field(L, entry, scriptLeft) - (forScript ? used : 0);
  if (untilProgram < 1) untilProgram = 1;
  if (untilScript < 1) untilScript = 1;
  setField(L, entry, programLeft, untilProgram);
  setField(L, entry, scriptLeft, untilScript);
  schedule(L, field(L, entry, hookMask), program, untilProgram, scriptCount > 0 ? untilScript : 0);
}

// As Lua's own debug library calls a hook, with the event's name and line.
// Lua runs a hook with hooks off, which are turned on for the script's own,
// so that the program's count reaches it; what it runs counts for the
// program alone. An error in it is the script's, raised where the event
// happened.
void callScriptHook(lua_State* L, int entry, const ProgramHook& program, const lua_Debug* ar) {
  static const char* const eventNames[] = {"call", "return", "line", "count", "tail return"};
  settle(L, entry, program, true);
  setField(L, entry, hookRunning, 1);
  lua_rawgeti(L, entry, hookFunction);
  lua_pushstring(L, eventNames[ar->event]);
  if (ar->currentline >= 0)
    lua_pushinteger(L, ar->currentline);
  else
    lua_pushnil(L);
  L->allowhook = 1;
  const int status = lua_pcall(L, 2, 0, 0);
  L->allowhook = 0;
  setField(L, entry, hookRunning, 0);
  settle(L, entry, program, false);
  if (status != 0) lua_error(L);
}

// A count: the program's hook when its instructions are done, the script's
// when its are, each counted down by the count that has just ended; the
// script's own hook's instructions count for the program alone.
void countEvent(lua_State* L, int entry, const ProgramHook& program, const lua_Debug* ar) {
  const int done = lua_gethookcount(L);
  const int scriptCount = field(L, entry, hookCount);
  const bool hookRuns = field(L, entry, hookRunning);
  int untilProgram = field(L, entry, programLeft) - done;
  int untilScript = field(L, entry, scriptLeft) - (hookRuns ? 0 : done);
  const bool runProgram = program.hook && untilProgram <= 0;
  if (runProgram) untilProgram = program.count;
  const bool runScript = scriptCount > 0 && untilScript <= 0;
  if (runScript) untilScript = scriptCount;
  setField(L, entry, programLeft, untilProgram);
  setField(L, entry, scriptLeft, untilScript);
  schedule(L, field(L, entry, hookMask), program, untilProgram, scriptCount > 0 ? untilScript : 0);
  if (runProgram) program.hook(L, const_cast<lua_Debug*>(ar));
  if (runScript) callScriptHook(L, entry, program, ar);
}

// The hook of a thread whose script has set one; a coroutine made by such a
// thread inherits it with no hook of the script's own, and is given the
// program's alone.
void sharedHook(lua_State* L, lua_Debug* ar) {
  const ProgramHook program = programHook(L);
  const int top = lua_gettop(L);
  pushScriptHooks(L);
  lua_pushthread(L);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    setProgramHookAlone(L, program);
    if (ar->event == LUA_HOOKCOUNT && program.hook) program.hook(L, ar);
    return;
  }
  const int entry = lua_gettop(L);
  if (ar->event == LUA_HOOKCOUNT)
    countEvent(L, entry, program, ar);
  else if (!field(L, entry, hookRunning))
    callScriptHook(L, entry, program, ar);
  lua_settop(L, top);
}

// As Lua's debug.sethook and debug.gethook read their arguments.
lua_State* threadArgument(lua_State* L, int* arg) {
  if (lua_isthread(L, 1)) {
    *arg = 1;
    return lua_tothread(L, 1);
  }
  *arg = 0;
  return L;
}

void pushThreadKey(lua_State* L, int arg) {
  if (arg)
    lua_pushvalue(L, 1);
  else
    lua_pushthread(L);
}

int maskOf(const char* mask) {
  return (std::strchr(mask, 'c') ? LUA_MASKCALL : 0) | (std::strchr(mask, 'r') ? LUA_MASKRET : 0) |
         (std::strchr(mask, 'l') ? LUA_MASKLINE : 0);
}

int scriptSetHook(lua_State* L) {
  int arg = 0;
  lua_State* L1 = threadArgument(L, &arg);
  const ProgramHook program = programHook(L);
  if (lua_isnoneornil(L, arg + 1)) {
    pushScriptHooks(L);
    pushThreadKey(L, arg);
    lua_pushnil(L);
    lua_rawset(L, -3);
    setProgramHookAlone(L1, program);
    return 0;
  }
  const int mask = maskOf(luaL_checkstring(L, arg + 2));
  luaL_checktype(L, arg + 1, LUA_TFUNCTION);
  const int given = luaL_optint(L, arg + 3, 0);
  const int count = given > 0 ? given : 0;
  pushScriptHooks(L);
  pushThreadKey(L, arg);
  lua_createtable(L, hookRunning, 0);
  const int entry = lua_gettop(L);
  lua_pushvalue(L, arg + 1);
  lua_rawseti(L, entry, hookFunction);
  setField(L, entry, hookMask, mask);
  setField(L, entry, hookCount, count);
  setField(L, entry, programLeft, program.count);
  setField(L, entry, scriptLeft, count);
  setField(L, entry, hookRunning, 0);
  lua_rawset(L, -3);
  schedule(L1, mask, program, program.count, count);
  return 0;
}

int scriptGetHook(lua_State* L) {
  int arg = 0;
  threadArgument(L, &arg);
  pushScriptHooks(L);
  pushThreadKey(L, arg);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_pushliteral(L, "");
    lua_pushinteger(L, 0);
    return 3;
  }
  const int entry = lua_gettop(L);
  const int mask = field(L, entry, hookMask);
  char letters[4];
  int length = 0;
  if (mask & LUA_MASKCALL) letters[length++] = 'c';
  if (mask & LUA_MASKRET) letters[length++] = 'r';
  if (mask & LUA_MASKLINE) letters[length++] = 'l';
  lua_rawgeti(L, entry, hookFunction);
  lua_pushlstring(L, letters, length);
  lua_pushinteger(L, field(L, entry, hookCount));
  return 3;
}

}  // namespace

void setProgramHook(lua_State* L, lua_Hook hook, int count) {
  lua_pushlightuserdata(L, &programHookKey);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(hook));
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &programCountKey);
  lua_pushinteger(L, count);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_sethook(L, hook, LUA_MASKCOUNT, count);
}

void installScriptHooks(lua_State* L) {
  lua_pushlightuserdata(L, &scriptHooksKey);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, scriptSetHook);
    lua_setfield(L, -2, "sethook");
    lua_pushcfunction(L, scriptGetHook);
    lua_setfield(L, -2, "gethook");
  }
  lua_pop(L, 1);
}
