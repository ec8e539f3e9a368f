#ifndef TOLVANE_TEST_SNIPPET_H
#define TOLVANE_TEST_SNIPPET_H

// Runs a chunk of Lua in a state and renders what it returns as text:
// numbers with %.14g, strings as they are, booleans as true/false, other
// values by type name, separated by spaces; a Lua error as "error: message".

#include <string>

extern "C" {
#include <lauxlib.h>
}

inline std::string runSnippet(lua_State* L, const std::string& chunk) {
  const int base = lua_gettop(L);
  if (luaL_dostring(L, chunk.c_str()) != 0) {
    std::string message = lua_tostring(L, -1);
    lua_settop(L, base);
    return "error: " + message;
  }
  std::string out;
  for (int i = base + 1; i <= lua_gettop(L); ++i) {
    if (!out.empty()) out += ' ';
    if (lua_isboolean(L, i))
      out += lua_toboolean(L, i) ? "true" : "false";
    else if (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING)
      out += lua_tostring(L, i);
    else
      out += luaL_typename(L, i);
  }
  lua_settop(L, base);
  return out;
}

#endif
