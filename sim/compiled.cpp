#include "sim/compiled.h"

#include <map>

extern "C" {
#include <lauxlib.h>
}

#include "script/files.h"

namespace {

// The files do not change while the checker runs, and the search for a name
// finds the same file every time.
std::map<std::string, std::string> compiledModules;  // module name -> binary chunk

int appendChunk(lua_State*, const void* bytes, size_t size, void* chunk) {
  static_cast<std::string*>(chunk)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// The function on top of the stack, dumped; empty when it cannot be.
std::string dumped(lua_State* L) {
  std::string chunk;
  if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1) || lua_dump(L, appendChunk, &chunk) != 0) return "";
  return chunk;
}

// package.loaders[2], with the interpreter's own searcher as its upvalue.
int compiledModuleSearcher(lua_State* L) {
  const std::string name = luaL_checkstring(L, 1);
  const auto found = compiledModules.find(name);
  if (found != compiledModules.end()) {
    if (luaL_loadbuffer(L, found->second.data(), found->second.size(), name.c_str()) != 0) return lua_error(L);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  const std::string chunk = dumped(L);
  if (!chunk.empty()) compiledModules.emplace(name, chunk);
  return 1;
}

}  // namespace

// The chunks dumped here are the only binary ones any state loads: the
// files' own are refused as the program refuses them.
std::string compiledScript(const std::string& fileName, const std::string& text, bool& compiled) {
  compiled = false;
  lua_State* L = luaL_newstate();
  if (!L) return text;
  const std::string chunkName = "@" + fileName;
  std::string chunk;
  if (loadScriptText(L, text.data(), text.size(), chunkName.c_str()) == 0) chunk = dumped(L);
  lua_close(L);
  compiled = !chunk.empty();
  return compiled ? chunk : text;
}

void useCompiledModules(lua_State* L) {
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, 2);
      lua_pushcclosure(L, compiledModuleSearcher, 1);
      lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}
