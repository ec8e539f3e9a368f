#include "script/debug_print.h"

#include <string_view>

extern "C" {
#include <lauxlib.h>
}

#include "script/utf16_text.h"

using LineWriter = void (*)(const char16_t*);

// The line is built on the stack before it is written, so that a failing
// tostring writes nothing; its error is Lua's print's own. No C++ object
// lives while a Lua error may be raised.
static int debugPrint(lua_State* L) {
  const LineWriter write = reinterpret_cast<LineWriter>(lua_touserdata(L, lua_upvalueindex(1)));
  const int count = lua_gettop(L);
  lua_getglobal(L, "tostring");
  const int tostring = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    luaL_checkstack(L, 3, "too many arguments to print");
    if (i > 1) lua_pushliteral(L, "\t");
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
  }
  lua_pushliteral(L, "\n");
  lua_concat(L, lua_gettop(L) - tostring);
  size_t length = 0;
  const char* line = lua_tolstring(L, -1, &length);
  write(utf16OfUtf8(std::string_view(line, length)).c_str());
  return 0;
}

void replacePrint(lua_State* L, void (*write)(const char16_t* line)) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(write));
  lua_pushcclosure(L, debugPrint, 1);
  lua_setglobal(L, "print");
}
