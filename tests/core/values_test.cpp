#include <gtest/gtest.h>

#include <climits>

extern "C" {
#include <lualib.h>
}

#include "script/values.h"
#include "tests/core/fixture.h"

namespace {

struct IntegerCase {
  const char* value;  // a Lua expression; "" for a missing argument
  int64_t expected;
};

const IntegerCase integerCases[] = {
    {"65", 65},
    {"65.9", 65},
    {"-65.9", -65},
    {"0.7", 0},
    {"-0.7", 0},
    {"'65'", 65},
    {"' 20 '", 20},
    {"'0x41'", 65},
    {"'1e3'", 1000},
    {"'abc'", 0},
    {"'65abc'", 0},
    {"''", 0},
    {"nil", 0},
    {"", 0},
    {"true", 0},
    {"false", 0},
    {"{}", 0},
    {"print", 0},
    {"0/0", INT64_MIN},
    {"math.huge", INT64_MIN},
    {"-math.huge", INT64_MIN},
    {"2^63", INT64_MIN},
    {"1e300", INT64_MIN},
    {"-2^63", INT64_MIN},  // exactly -2^63, in range
    {"-2^63 - 4096", INT64_MIN},
    {"2^63 - 1024", INT64_C(9223372036854774784)},
    {"2^53 + 0.5", INT64_C(9007199254740992)},
    {"2^32 + 5", INT64_C(4294967301)},
};

TEST(ScriptValues, IntegerReading) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (const IntegerCase& c : integerCases) {
    SCOPED_TRACE(c.value);
    const std::string chunk = std::string("return ") + (*c.value ? c.value : "");
    ASSERT_EQ(0, luaL_dostring(L, chunk.c_str()));
    EXPECT_EQ(c.expected, scriptInteger(L, 1));
    lua_settop(L, 0);
  }
  lua_close(L);
}

struct BooleanCase {
  const char* value;
  bool expected;
};

const BooleanCase booleanCases[] = {
    {"nil", false}, {"", false},       {"false", false}, {"true", true}, {"0", true},
    {"''", true},   {"'false'", true}, {"{}", true},     {"0/0", true},
};

TEST(ScriptValues, BooleanReading) {
  lua_State* L = luaL_newstate();
  for (const BooleanCase& c : booleanCases) {
    SCOPED_TRACE(c.value);
    const std::string chunk = std::string("return ") + c.value;
    ASSERT_EQ(0, luaL_dostring(L, chunk.c_str()));
    EXPECT_EQ(c.expected, scriptBoolean(L, 1));
    lua_settop(L, 0);
  }
  lua_close(L);
}

TEST(ScriptValues, Results) {
  lua_State* L = luaL_newstate();
  pushScriptNumber(L, 0xFFFFFFFF);
  pushScriptBoolean(L, 2);
  pushScriptBoolean(L, 0);
  EXPECT_EQ(LUA_TNUMBER, lua_type(L, 1));
  EXPECT_EQ(4294967295.0, lua_tonumber(L, 1));
  EXPECT_EQ(LUA_TBOOLEAN, lua_type(L, 2));
  EXPECT_TRUE(lua_toboolean(L, 2));
  EXPECT_EQ(LUA_TBOOLEAN, lua_type(L, 3));
  EXPECT_FALSE(lua_toboolean(L, 3));
  lua_close(L);
}

}  // namespace
