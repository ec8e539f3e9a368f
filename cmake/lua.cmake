# Lua 5.1.5 as a static C library, from the tarball that scripts/setup fetched.
# Built with unwind tables (-fexceptions) so that a C++ exception thrown in a
# script function unwinds through the interpreter's frames, pcall included.
set(LUA_DIR "${CMAKE_SOURCE_DIR}/.deps/lua-5.1.5" CACHE PATH "Lua 5.1.5 source tree")
if(NOT EXISTS "${LUA_DIR}/src/lua.h")
  message(FATAL_ERROR "Lua source not found in ${LUA_DIR}: run scripts/setup")
endif()

set(lua_modules lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes
  lparser lstate lstring ltable ltm lundump lvm lzio
  lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
list(TRANSFORM lua_modules PREPEND "${LUA_DIR}/src/")
list(TRANSFORM lua_modules APPEND ".c")

add_library(lua STATIC ${lua_modules})
target_include_directories(lua SYSTEM PUBLIC "${LUA_DIR}/src")
# -fwrapv: the overflow checks of the interpreter (unpack's count of results,
# among others) rely on signed arithmetic that wraps, which C leaves undefined
# and the compiler would fold away.
target_compile_options(lua PRIVATE -fexceptions -fwrapv -w)
if(WIN32)
  # luaconf.h chooses its Windows configuration itself (LUA_WIN): require's
  # default paths with "!" for the executable's folder, and DLL loading.
else()
  target_compile_definitions(lua PRIVATE LUA_USE_POSIX LUA_USE_DLOPEN)
  target_link_libraries(lua PUBLIC dl m)
endif()
