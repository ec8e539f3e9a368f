#include "script/guards.h"

#include <cstring>
#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "script/matcher.h"

// As lstrlib.c's classEnd walks one class: an escape, a set or one byte.
static size_t classEnd(const char* p, size_t i, size_t length) {
  const char c = p[i++];
  if (c == '%') return i < length ? i + 1 : i;
  if (c != '[') return i;
  if (i < length && p[i] == '^') ++i;
  do {  // the first ']' of a set is one of its members
    if (i >= length) return length;
    const char member = p[i++];
    if (member == '%' && i < length) ++i;
  } while (i < length && p[i] != ']');
  return i < length ? i + 1 : length;
}

static bool isQuantifier(char c) { return c == '?' || c == '*' || c == '+' || c == '-'; }

size_t patternItems(const char* p, size_t length) {
  size_t items = 0;
  size_t i = (length > 0 && p[0] == '^') ? 1 : 0;
  while (i < length) {
    ++items;
    if (p[i] == '(' || p[i] == ')') {
      ++i;
    } else if (p[i] == '%' && i + 1 < length && p[i + 1] == 'b') {
      i += 4;
    } else if (p[i] == '%' && i + 1 < length && p[i + 1] == 'f') {
      i = classEnd(p, i + 2, length);
    } else {
      i = classEnd(p, i, length);
      if (i < length && isQuantifier(p[i])) ++i;
    }
  }
  return items;
}

// string.find with its fourth argument true, or a pattern with no special
// character, searches for plain text: the matcher does not run.
static bool plainFind(lua_State* L, const char* pattern, size_t length) {
  if (lua_toboolean(L, 4)) return true;
  return std::strpbrk(pattern, "^$*+?.([%-") == nullptr && std::strlen(pattern) == length;
}

// Upvalue 1 is the matcher's function, upvalue 2 whether it is find.
static int guardedMatch(lua_State* L) {
  size_t length = 0;
  const char* pattern =
      lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER ? lua_tolstring(L, 2, &length) : nullptr;
  const bool find = lua_toboolean(L, lua_upvalueindex(2));
  if (pattern && !(find && plainFind(L, pattern, length)) && patternItems(pattern, length) > patternItemLimit)
    return luaL_error(L, "pattern too complex: more than %d items", static_cast<int>(patternItemLimit));
  return reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)))(L);
}

static void guard(lua_State* L, const char* name, lua_CFunction matcher, bool find) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(matcher));
  lua_pushboolean(L, find);
  lua_pushcclosure(L, guardedMatch, 2);
  lua_setfield(L, -2, name);
}

void guardPatternFunctions(lua_State* L) {
  lua_getglobal(L, "string");
  if (lua_istable(L, -1)) {
    guard(L, "find", matcherFind, true);
    guard(L, "match", matcherMatch, false);
    guard(L, "gmatch", matcherGmatch, false);
    guard(L, "gsub", matcherGsub, false);
  }
  lua_pop(L, 1);
}

// No finalizer of the script's: Lua 5.1 runs __gc with the hooks off, as
// the state closes, so that no stop would reach one that never ends. The
// only userdata with finalizers are the io library's file handles, whose
// __gc closes a file through the __close of their environment: the handles'
// shared metatable, their environments and the io library's functions'
// environments and upvalues stay out of the script's reach, and newproxy,
// which makes a userdata with a metatable of the script's, is gone.
namespace {

const char programsOwn[] = "%s: not given for a %s (the program's own)";

int refuseReach(lua_State* L, const char* name) {
  return luaL_error(L, programsOwn, name, luaL_typename(L, 1));
}

bool programsValue(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TUSERDATA || lua_type(L, index) == LUA_TLIGHTUSERDATA ||
         lua_iscfunction(L, index);
}

// Upvalue 1 is the debug library's function, upvalue 2 its name.
int reachGuarded(lua_State* L) {
  if (programsValue(L, 1)) return refuseReach(L, lua_tostring(L, lua_upvalueindex(2)));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int refuseRegistry(lua_State* L) { return luaL_error(L, "debug.getregistry: the registry is the program's own"); }

void guardDebugField(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  if (lua_isnil(L, -1)) return lua_pop(L, 1);
  lua_pushfstring(L, "debug.%s", name);
  lua_pushcclosure(L, reachGuarded, 2);
  lua_setfield(L, -2, name);
}

}  // namespace

void guardFinalizers(lua_State* L) {
  lua_pushnil(L);
  lua_setglobal(L, "newproxy");
  luaL_getmetatable(L, LUA_FILEHANDLE);
  if (lua_istable(L, -1)) {
    lua_pushliteral(L, "the file handles' metatable is the program's own");
    lua_setfield(L, -2, "__metatable");
  }
  lua_pop(L, 1);
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1)) {
    for (const char* name : {"getmetatable", "setmetatable", "getfenv", "setfenv", "getupvalue", "setupvalue"})
      guardDebugField(L, name);
    lua_pushcfunction(L, refuseRegistry);
    lua_setfield(L, -2, "getregistry");
  }
  lua_pop(L, 1);
}
