// What the edit loop stands on, in the portable core: the failure box's
// message, UTF-16 of the script's UTF-8, the stop that a reload asks for,
// and print to the debug output.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/keyqueue.h"
#include "script/debug_print.h"
#include "script/stop.h"
#include "script/utf16_text.h"
#include "tests/core/fixture.h"

namespace {

TEST(Utf16OfUtf8, EachFormAndEachFault) {
  const struct {
    const char* label;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "main.lua:1: x", u"main.lua:1: x"},
      {"two, three and four bytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"\u00E9\u3042\U0001F600"},
      {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"a character cut short at the end", "a\xE3\x81", u"a\uFFFD\uFFFD"},
      {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"a surrogate's code", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf16, utf16OfUtf8(c.utf8)) << c.label;
}

std::string lines(int count, const std::string& each) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + each;
  return text;
}

TEST(FailureBox, TheMessageFollowsABlankLineCut) {
  const std::u16string fixed = mainFailureText;
  const std::u16string x999(999, u'x');
  const struct {
    const char* label;
    std::string detail;
    std::u16string box;
  } cases[] = {
      {"no message", "", fixed},
      {"one line", "main.lua:12: attempt to index global 'cfg' (a nil value)",
       fixed + u"\n\nmain.lua:12: attempt to index global 'cfg' (a nil value)"},
      {"twenty lines whole", lines(20, "ab"), fixed + u"\n\n" + utf16OfUtf8(lines(20, "ab"))},
      {"the twenty-first line goes", lines(21, "ab"), fixed + u"\n\n" + utf16OfUtf8(lines(20, "ab"))},
      {"1000 characters whole", std::string(1000, 'x'), fixed + u"\n\n" + std::u16string(1000, u'x')},
      {"the 1001st goes", std::string(1001, 'x'), fixed + u"\n\n" + std::u16string(1000, u'x')},
      {"a pair of surrogates is never split", std::string(999, 'x') + "\xF0\x9F\x98\x80", fixed + u"\n\n" + x999},
      {"Japanese counted by character", lines(1, std::string(600 * 3 / 3, 'a')) + "\xE3\x81\x82",
       fixed + u"\n\n" + std::u16string(600, u'a') + u"\u3042"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.box, failureBoxText(mainFailureText, c.detail)) << c.label;
}

// The stop that a reload asks for, from the script's side: whatever the
// script is doing, it ends with ScriptStopped, through its own pcalls.
class Stop : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    watchForStop(L);
  }
  void TearDown() override {
    scriptStopRequested.store(false);
    doubleDuringWait = nullptr;
    doubleDuringSleep = nullptr;
    ScriptTest::TearDown();
  }
  // Whether the script ended with ScriptStopped; the request is raised
  // before it runs, or by the doubles of the sleep and the wait. A stopped
  // state is done with (its hooks stay off), so each script has a new one.
  bool stops(const std::string& script, lua_CFunction requestStop = nullptr, std::string* message = nullptr) {
    lua_close(L);
    L = newScriptState();
    watchForStop(L);
    if (requestStop) lua_register(L, "requestStop", requestStop);
    if (luaL_loadstring(L, script.c_str()) != 0) return false;
    try {
      if (lua_pcall(L, 0, 0, 0) != 0 && message && lua_isstring(L, -1)) *message = lua_tostring(L, -1);
    } catch (const ScriptStopped&) {
      return true;
    }
    return false;
  }
};

TEST_F(Stop, WhateverTheScriptDoesItEnds) {
  const struct {
    const char* label;
    const char* script;
    bool requestedBefore;  // else the first wait or sleep raises it
  } cases[] = {
      {"a spinning loop", "while true do end", true},
      {"a loop under pcall", "while true do pcall(function() while true do end end) end", true},
      {"inside a coroutine", "coroutine.wrap(function() while true do end end)()", true},
      {"a sleep", "while true do tolv_sleep(1000) end", false},
      {"a sleep under pcall", "while true do pcall(tolv_sleep, 1000) end", false},
      {"a wait for input", "while true do tolv_waitInput() end", false},
      {"a wait under pcall", "while true do pcall(tolv_waitInput) end", false},
      {"a send", "while true do tolv_sendVkCode(0x41, false) end", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    scriptStopRequested.store(c.requestedBefore);
    doubleDuringWait = [] { scriptStopRequested.store(true); };
    doubleDuringSleep = [] { scriptStopRequested.store(true); };
    EXPECT_TRUE(stops(c.script));
    EXPECT_TRUE(doubleSentKeys.empty());
    scriptStopRequested.store(false);
  }
}

// The script's own hooks never take the program's count away: each script
// raises the request itself (requestStop) once its hook is set and what it
// checks holds (assert), then runs a long loop; a script that is not stopped
// ends with its own error, not with ScriptStopped.
TEST_F(Stop, TheScriptsOwnHooksLeaveTheStopInPlace) {
  const char* const loop = " requestStop() for i = 1, 5e7 do end error('not stopped')";
  const struct {
    const char* label;
    std::string script;
  } cases[] = {
      {"all hooks off", std::string("debug.sethook()") + loop},
      {"a hook of the script's with no event", std::string("debug.sethook(print, '', 0)") + loop},
      {"a count of the script's",
       std::string("local n = 0 debug.sethook(function(e) assert(e == 'count') n = n + 1 end, '', 10)"
                   " for i = 1, 100 do end assert(n >= 9 and n <= 13, n)") +
           loop},
      {"the script's hook called with its mask",
       std::string("local seen = {} debug.sethook(function(e) seen[e] = (seen[e] or 0) + 1 end, 'cr')"
                   " local function f() end f() f()"
                   " assert(seen.call >= 2 and seen['return'] >= 2 and not seen.line and not seen.count)") +
           loop},
      {"a line hook that sees the lines",
       std::string("local lines = {} debug.sethook(function(e, line) lines[#lines + 1] = line end, 'l')\n"
                   "local a = 1\n"
                   "local b = 2\n"
                   "debug.sethook() assert(lines[1] == 2 and lines[2] == 3, table.concat(lines, ','))"
                   " debug.sethook(function() end, 'l')") +
           loop},
      {"a hook that never returns",
       std::string("requestStop() debug.sethook(function() for i = 1, 5e7 do end error('not stopped') end, '', 1)"
                   " local x = 1")},
      {"an error in the script's hook is the script's",
       std::string(
           "local ok, e = pcall(function() debug.sethook(function() debug.sethook() error('hooked', 0) end,"
           " '', 1) local x = 1 end) assert(not ok and e == 'hooked', e)") +
           loop},
      {"gethook tells the script's own hook alone",
       std::string("local f, m, c = debug.gethook() assert(f == nil and m == '' and c == 0)"
                   " local g = function() end debug.sethook(g, 'lrc', 7) f, m, c = debug.gethook()"
                   " assert(f == g and m == 'crl' and c == 7, m)"
                   " debug.sethook(debug.gethook())") +
           loop},
      {"the hook given back set again", std::string("debug.sethook(debug.gethook())") + loop},
      {"all hooks off inside a coroutine",
       std::string("coroutine.wrap(function() debug.sethook()") + loop + " end)()"},
      {"a coroutine's own hook",
       std::string("coroutine.wrap(function() local n = 0 debug.sethook(function() n = n + 1 end, 'l')"
                   " local x = 1\n assert(n > 0)") +
           loop + " end)()"},
      {"a coroutine made under the script's hook",
       std::string("debug.sethook(function() end, 'c') coroutine.wrap(function()") + loop + " end)()"},
      {"another coroutine's hooks off",
       std::string("local co = coroutine.create(function()") + loop +
           " end) debug.sethook(co) debug.sethook(co, function() end, '', 0) assert(coroutine.resume(co))"},
  };
  lua_CFunction requestStop = [](lua_State*) -> int {
    scriptStopRequested.store(true);
    return 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string message;
    EXPECT_TRUE(stops(c.script, requestStop, &message)) << message;
    scriptStopRequested.store(false);
  }
}

// With no request the hook lets the script run to its end.
TEST_F(Stop, WithoutARequestNothingStops) {
  EXPECT_EQ("", run("local n = 0 for i = 1, 100000 do n = n + i end tolv_sleep(1) tolv_waitInput(5)"));
  EXPECT_EQ(std::vector<uint32_t>{1}, doubleSleeps);
}

std::vector<std::u16string> printed;
void recordLine(const char16_t* line) { printed.push_back(line); }

TEST_F(ScriptTest, PrintWritesEachLineInUtf16) {
  replacePrint(L, recordLine);
  const struct {
    const char* label;
    const char* script;
    std::vector<std::u16string> lines;
    const char* error;  // the end of run's answer, Lua's print's own message
  } cases[] = {
      {"no argument", "print()", {u"\n"}, ""},
      {"values with tabs", "print('a', 1, nil, true)", {u"a\t1\tnil\ttrue\n"}, ""},
      {"UTF-8 to UTF-16", "print('\xE3\x81\x82\xF0\x9F\x98\x80')", {u"\u3042\U0001F600\n"}, ""},
      {"each call a line", "print(1) print(2)", {u"1\n", u"2\n"}, ""},
      {"__tostring", "print(setmetatable({}, {__tostring = function() return 'T' end}))", {u"T\n"}, ""},
      {"tostring that returns no string writes nothing",
       "tostring = function() return {} end print('a')",
       {},
       "'tostring' must return a string to 'print'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    printed.clear();
    const std::string answer = run(c.script);
    EXPECT_TRUE(answer.size() >= std::strlen(c.error) && answer.ends_with(c.error)) << answer;
    EXPECT_EQ(*c.error == 0, answer.empty()) << answer;
    EXPECT_EQ(c.lines, printed);
  }
}

}  // namespace
