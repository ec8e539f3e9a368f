#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lualib.h>
}

#include "script/guards.h"
#include "capture/keyqueue.h"
#include "script/host.h"
#include "script/stop.h"
#include "tests/core/snippet.h"

namespace {

// Items as the matcher walks them: a set with its escapes and a leading ']'
// is one, as are %b with its two characters and %f with its set.
TEST(PatternItems, CountAsTheMatcherWalks) {
  const struct {
    const char* pattern;
    size_t items;
  } cases[] = {
      {"", 0},
      {"^", 0},
      {"a", 1},
      {"a?b*c+d-", 4},
      {"^abc", 3},
      {"%a%d+", 2},
      {"%%", 1},
      {"[abc]", 1},
      {"[^%]a]x", 2},
      {"[]a]", 1},
      {"%b()x", 2},
      {"%f[%w]%w+", 2},
      {"(a)(b*)", 6},
      {"%1", 1},
      {".-$", 2},
      {"[abc", 1},  // an unfinished set ends the pattern
      {"%", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.items, patternItems(c.pattern, std::strlen(c.pattern)));
  }
}

// The program's matcher gives what Lua's own gives, captures, anchors,
// positions, frontiers and balances included.
TEST(Matcher, MatchesAsTheLibraryDoes) {
  const char* expressions[] = {
      "string.find('hello world', 'o w')",
      "string.find('hello world', 'l+')",
      "string.find('hello', 'l', -2)",
      "string.find('a.b', '.', 1, true)",
      "string.find('abc', '^b')",
      "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
      "string.match('  trim  ', '^%s*(.-)%s*$')",
      "string.match('f(a(b)c)d', '%b()')",
      "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
      "string.match('hello', '()ll()')",
      "string.match('abcabc', '(abc)%1')",
      "string.match('x', '[%a_][%w_]*$')",
      "string.match('2026-12-19', '(%d+)-(%d+)-(%d+)')",
      "string.gsub('hello world', 'o', '0')",
      "string.gsub('hello world', '(%w+)', '<%1>')",
      "string.gsub('abc', '', '-')",
      "string.gsub('hello', 'l', {l = 'L'})",
      "string.gsub('a b c', '%w', function(c) return c:upper() end, 2)",
      "string.gsub('abc', '^a', 'x')",
      "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
      "return table.concat(t, ';') end)()",
      "(function() local n = 0 for _ in ('abc'):gmatch('') do n = n + 1 end return n end)()",
      "pcall(string.find, 'a', '(')",
      "pcall(string.match, 'a', '%1')",
      "pcall(string.gsub, 'a', '(a)', '%2')",
      "pcall(string.find, 'a', '[a')",
      "pcall(string.match, 'a', '%f')",
  };
  lua_State* ours = newScriptState();
  lua_State* library = luaL_newstate();
  luaL_openlibs(library);
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    const std::string chunk = std::string("return ") + expression;
    const std::string expected = runSnippet(library, chunk);
    EXPECT_EQ(expected, runSnippet(ours, chunk));
  }
  lua_close(library);
  lua_close(ours);
}

// A match that backtracks without end is an error at the script's line,
// within a bounded time; so is a gsub whose matches, each quick, add up. A
// long match over a long text stays within the limit.
TEST(Matcher, LimitsTheWorkOfOneCall) {
  const struct {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"-- find\nlocal s = ('a'):rep(40)\nreturn s:find(('a-'):rep(9) .. 'b')",
       "error: [string \"-- find...\"]:3: pattern match too long: more than 20000000 steps"},
      {"-- match\nlocal s = ('a'):rep(40)\nreturn pcall(function()\n  return s:match(('a-'):rep(9) .. 'b')\nend)",
       "false [string \"-- match...\"]:4: pattern match too long: more than 20000000 steps"},
      {"-- gsub\nlocal s = ('a'):rep(8000)\nreturn s:gsub('a-b', '')",
       "error: [string \"-- gsub...\"]:3: pattern match too long: more than 20000000 steps"},
      {"-- gmatch\nlocal n = 0\nfor _ in (('a'):rep(40)):gmatch(('a-'):rep(9) .. 'b') do n = n + 1 end\nreturn n",
       "error: [string \"-- gmatch...\"]:3: pattern match too long: more than 20000000 steps"},
      {"local s = ('word '):rep(200000)\nlocal t, n = s:gsub('(%w+)', '%1.')\nreturn #t, n", "1200000 200000"},
      {"local s = ('x'):rep(1000000)\nreturn #s:match('^x*$')", "1000000"},
  };
  lua_State* L = newScriptState();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    EXPECT_EQ(c.result, runSnippet(L, c.chunk));
  }
  lua_close(L);
}

// A stop asked for meets the script inside a long match, past its pcall.
TEST(Matcher, AStopMeetsTheScriptInsideAMatch) {
  lua_State* L = newScriptState();
  scriptStopRequested.store(true);
  EXPECT_THROW(runSnippet(L, "return pcall(string.find, ('a'):rep(40), ('a-'):rep(9) .. 'b')"), ScriptStopped);
  scriptStopRequested.store(false);
  EXPECT_EQ("1 3", runSnippet(L, "return string.find('abc', '%a+')"));
  lua_close(L);
}

// Every way to a finalizer of the script's own is refused or has no effect:
// after each, the closing state runs none, which here would count itself in
// ranFinalizers (and in the program, with no hook, would never be stopped).
int ranFinalizers = 0;
int countFinalizer(lua_State*) {
  ++ranFinalizers;
  return 0;
}

TEST(Finalizers, NoScriptMakesOneOfItsOwn) {
  const char* attempts[] = {
      "local u = newproxy(true) getmetatable(u).__gc = f keep = u",
      "getmetatable(io.stdout).__gc = f",
      "debug.getmetatable(io.stdout).__gc = f",
      "debug.setmetatable(io.tmpfile(), {__gc = f})",
      "debug.getregistry()['FILE*'].__gc = f",
      "debug.getfenv(io.stdout).__close = f",
      "debug.setfenv(io.tmpfile(), {__close = f})",
      "debug.getfenv(io.open).__close = f",
      "debug.getfenv(io.tmpfile).__close = f",
      "select(2, debug.getupvalue(io.lines, 2)).__close = f",
      "debug.setupvalue(io.lines, 2, {__close = f})",
      "setmetatable(keep2 or {}, {__gc = f})",
  };
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    lua_State* L = newScriptState();
    lua_register(L, "f", countFinalizer);
    runSnippet(L, std::string("pcall(function() ") + attempt + " end) local handle = io.tmpfile()");
    ranFinalizers = 0;
    lua_close(L);
    EXPECT_EQ(0, ranFinalizers);
  }
}

// What the guard leaves: getmetatable of a file handle says whose it is,
// and debug's functions still reach Lua's own values.
TEST(Finalizers, DebugStillReachesLuaValues) {
  lua_State* L = newScriptState();
  const struct {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"return getmetatable(io.stdout)", "the file handles' metatable is the program's own"},
      {"return io.type(io.stdout), io.stdout:write('')", "file true"},
      {"local t = setmetatable({}, {x = 1}) return debug.getmetatable(t).x", "1"},
      {"local up = 7 local function f() return up end return debug.getupvalue(f, 1)", "up 7"},
      {"return debug.getmetatable('').__index == string", "true"},
      {"return pcall(debug.getmetatable, io.stdout)",
       "false debug.getmetatable: not given for a userdata (the program's own)"},
      {"return pcall(debug.getupvalue, io.lines, 1)",
       "false debug.getupvalue: not given for a function (the program's own)"},
      {"return newproxy", "nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    EXPECT_EQ(c.result, runSnippet(L, c.chunk));
  }
  lua_close(L);
}

}  // namespace
