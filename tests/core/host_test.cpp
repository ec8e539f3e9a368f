#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "synthesis/held_keys.h"
#include "tests/core/fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the host in a folder of its own, holding its main.lua.
class HostTest : public ::testing::Test {
 protected:
  fs::path previous;
  fs::path folder;
  void SetUp() override {
    resetKeyQueue();
    resetPlatformDouble();
    resetScriptSends();
    previous = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("tolvane-host-") + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  static void writeScript(const std::string& text) { std::ofstream("main.lua", std::ios::binary) << text; }
  // Runs the host to its failure; the sleeps are the script's probes. The
  // box's fixed text is returned, what follows its blank line kept in detail.
  std::u16string runHost(const std::string& script) {
    writeScript(script);
    runScriptHost("main.lua");
    EXPECT_EQ(1u, doubleFailures.size());
    return splitBox(doubleFailures.empty() ? u"" : doubleFailures[0]);
  }
  std::u16string splitBox(const std::u16string& box) {
    const size_t blank = box.find(u"\n\n");
    detail = blank == std::u16string::npos ? u"" : box.substr(blank + 2);
    return box.substr(0, blank);
  }
  std::u16string detail;
};

const std::u16string load = loadFailureText, main = mainFailureText, other = otherFailureText;

// Written out by code point, so that a changed text cannot pass unnoticed.
TEST(FailureTexts, AreTheProgramsOwn) {
  EXPECT_EQ(u"main.lua \u5B9F\u884C\u6642\u306B\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F\uFF0E",
            load);
  EXPECT_EQ(u"main.lua > main() "
            u"\u5B9F\u884C\u6642\u306B\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F\uFF0E",
            main);
  EXPECT_EQ(u"main.lua \u304C\u6B63\u5E38\u306B\u5B9F\u884C\u3067\u304D\u307E\u305B\u3093\uFF0E", other);
  EXPECT_EQ(load, scriptFailureText(ScriptFailure::load));
  EXPECT_EQ(main, scriptFailureText(ScriptFailure::main));
  EXPECT_EQ(other, scriptFailureText(ScriptFailure::other));
}

struct ScriptCase {
  const char* label;
  std::string_view script;
  const std::u16string* text;
  std::vector<uint32_t> probes;  // tolv_sleep arguments the script reached
  const char16_t* detail;        // the box's message, as the interpreter or the script function says it
};

const char16_t atPastTheEnd[] = u"tolv_inputArray_at: index 0 is outside the input array (size 0)";
const char16_t utf16Message[] =
    u"main.lua \u306F UTF-16 \u3067\u4FDD\u5B58\u3055\u308C\u3066\u3044\u307E\u3059\uFF0E"
    u"UTF-8 \u3067\u4FDD\u5B58\u3057\u3066\u304F\u3060\u3055\u3044\uFF0E";

const ScriptCase scriptCases[] = {
    {"empty file", "", &main, {}, u"main is not a function: the global main is nil"},
    {"a byte-order mark is skipped",
     "\xEF\xBB\xBF"
     "tolv_sleep(1) function main() error('x') end",
     &main,
     {1},
     u"main.lua:1: x"},
    {"a byte-order mark before a first line of '#'",
     "\xEF\xBB\xBF#!tolvane\ntolv_sleep(2) function main() error('x') end",
     &main,
     {2},
     u"main.lua:2: x"},
    {"a byte-order mark keeps the lines' numbers",
     "\xEF\xBB\xBF\n\nerror('after the mark')",
     &load,
     {},
     u"main.lua:3: after the mark"},
    {"saved in UTF-16 with its mark", std::string_view("\xFF\xFE-\0-\0", 6), &load, {}, utf16Message},
    {"saved in UTF-16 without a mark", std::string_view("-\0-\0", 4), &load, {}, utf16Message},
    {"a compiled chunk is refused",
     std::string_view("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12),
     &load,
     {},
     u"main.lua: binary chunks are not loaded"},
    {"a compiled chunk after a byte-order mark",
     std::string_view("\xEF\xBB\xBF\x1bLua\x51\x00", 9),
     &load,
     {},
     u"main.lua: binary chunks are not loaded"},
    {"binary garbage", "\x1bLu\x01\x02\xff\xfe garbage", &load, {}, u"main.lua: binary chunks are not loaded"},
    {"syntax error", "\nfunction main(", &load, {}, u"main.lua:2: <name> or '...' expected near '<eof>'"},
    {"chunk raises", "tolv_sleep(1) error('no')", &load, {1}, u"main.lua:1: no"},
    {"chunk raises a table", "error({})", &load, {}, u"(error object is a table value)"},
    {"no main", "tolv_sleep(1)", &main, {1}, u"main is not a function: the global main is nil"},
    {"main is a number", "main = 42", &main, {}, u"main is not a function: the global main is a number"},
    {"main raises a table", "function main() error({}) end", &main, {}, u"(error object is a table value)"},
    {"main raises on its fourth call",
     "local n = 0 function main() n = n + 1 if n == 4 then error('x') end tolv_sleep(n) end",
     &main,
     {1, 2, 3},
     u"main.lua:1: x"},
    {"main replaces itself",
     "function main() tolv_sleep(1) main = function() tolv_sleep(2) error('x') end end",
     &main,
     {1, 2},
     u"main.lua:1: x"},
    {"chunk returns values",
     "tolv_sleep(1) function main() error('x') end return 1, 2, 3",
     &main,
     {1},
     u"main.lua:1: x"},
    {"endless recursion",
     "local function f() return 1 + f() end function main() f() end",
     &main,
     {},
     u"main.lua:1: stack overflow"},
    {"index past the end", "function main() tolv_inputArray_at(0) end", &other, {}, atPastTheEnd},
    {"index past the end through pcall",
     "function main() pcall(tolv_inputArray_at, 0) tolv_sleep(9) end",
     &other,
     {},
     atPastTheEnd},
    {"negative index through nested pcall",
     "function main() pcall(function() pcall(tolv_inputArray_at, -1) end) tolv_sleep(9) end",
     &other,
     {},
     u"tolv_inputArray_at: index -1 is outside the input array (size 0)"},
    {"erase past the end through pcall",
     "function main() pcall(tolv_inputArray_erase, 0) tolv_sleep(9) end",
     &other,
     {},
     u"tolv_inputArray_erase: index 0 is outside the input array (size 0)"},
    {"index past the end inside a coroutine",
     "function main() coroutine.wrap(function() pcall(tolv_inputArray_at, 3) end)() tolv_sleep(9) end",
     &other,
     {},
     u"tolv_inputArray_at: index 3 is outside the input array (size 0)"},
    {"index past the end in the chunk", "tolv_inputArray_at(0)", &other, {}, atPastTheEnd},
};

TEST_F(HostTest, FailuresEndInTheirBox) {
  for (const ScriptCase& c : scriptCases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    EXPECT_EQ(*c.text, runHost(std::string(c.script)));
    EXPECT_EQ(c.detail, detail);
    EXPECT_EQ(c.probes, doubleSleeps);
  }
}

// In neither folder: the box names both, the current one first.
TEST_F(HostTest, AMissingScriptNamesTheFoldersLookedIn) {
  runScriptHost("main.lua");
  const std::u16string expected = missingScriptBox({currentFolderUtf8(), programFolderUtf8()});
  EXPECT_EQ(std::vector<std::u16string>{expected}, doubleFailures);
  EXPECT_EQ(0u, expected.rfind(missingScriptText, 0));
  EXPECT_NE(std::u16string::npos, expected.find(u"tolvane-host-AMissingScriptNamesTheFoldersLookedIn\n"));
}

TEST_F(HostTest, AScriptBesideTheProgramIsFoundFromAnotherFolder) {
  const std::string programFolder = programFolderUtf8();
  const fs::path beside =
      fs::path(std::u8string(programFolder.begin(), programFolder.end())) / "tolvane-host-beside.lua";
  std::ofstream(beside, std::ios::binary) << "tolv_sleep(4) function main() error('x') end";
  runScriptHost("tolvane-host-beside.lua");
  fs::remove(beside);
  ASSERT_EQ(1u, doubleFailures.size());
  EXPECT_EQ(main, splitBox(doubleFailures[0]));
  EXPECT_EQ(std::vector<uint32_t>{4}, doubleSleeps);
}

TEST(MissingScriptBox, NamesEachFolderOnALine) {
  EXPECT_EQ(
      std::u16string(missingScriptText) + u"\nC:\\Windows\\System32\nC:\\users\\\u5C71\u7530\\\U00020BB7\u7530",
      missingScriptBox(
          {"C:\\Windows\\System32", "C:\\users\\\xE5\xB1\xB1\xE7\x94\xB0\\\xF0\xA0\xAE\xB7\xE7\x94\xB0"}));
  EXPECT_EQ(std::u16string(missingScriptText) + u"\n\uFFFDa", missingScriptBox({"\xFF"
                                                                                "a"}));
}

TEST_F(HostTest, MainIsCalledBackToBackUntilItFails) {
  runHost("local n = 0 function main() n = n + 1 if n == 100 then error('x') end tolv_sleep(1) end");
  EXPECT_EQ(99u, doubleSleeps.size());
  EXPECT_EQ(main, splitBox(doubleFailures.at(0)));
}

// Exactly these globals begin with "tolv_", each a C function.
TEST_F(HostTest, TheScriptFunctionsAreGlobals) {
  runHost("local names = {} "
          "for name, value in pairs(_G) do "
          "  if name:sub(1, 5) == 'tolv_' and type(value) == 'function' and "
          "     debug.getinfo(value, 'S').what == 'C' then names[#names + 1] = name end "
          "end "
          "table.sort(names) local f = io.open('names.txt', 'w') f:write(table.concat(names, ' ')) f:close()");
  std::ifstream in("names.txt");
  std::string names((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(
      "tolv_captureMouse tolv_captureWheel tolv_disableIme tolv_enableIme tolv_getForegroundApp "
      "tolv_getImeConversionMode tolv_getTime tolv_heldBack tolv_inputArray_at tolv_inputArray_erase "
      "tolv_inputArray_mouse tolv_inputArray_size tolv_isImeEnabled tolv_sendMouseMove "
      "tolv_sendMouseWheel tolv_sendScanCode tolv_sendUnicodeCharacter tolv_sendVkCode "
      "tolv_setImeConversionMode tolv_sleep tolv_waitInput",
      names);
}

// The standard libraries are open, io and os included.
TEST_F(HostTest, StandardLibrariesAreOpen) {
  runHost("local f = assert(io.open('out.txt', 'w')) f:write(string.rep('x', 3)) f:close() "
          "tolv_sleep(math.floor(2.5) + #table.concat({'a','b'}))");
  EXPECT_EQ(std::vector<uint32_t>{4}, doubleSleeps);
  std::ifstream out("out.txt");
  std::string text;
  out >> text;
  EXPECT_EQ("xxx", text);
}

// os.exit, with the script's code, and an error outside any protected call
// (the library's panic), with code 1, end the program rather than the
// thread: the host shows no box and hands the code to the program, which
// ends as its Exit does. No pcall of the script's stops either.
TEST_F(HostTest, TheScriptEndsTheProgram) {
  const struct {
    const char* label;
    const char* script;
    int code;
  } cases[] = {
      {"os.exit()", "function main() os.exit() end", 0},
      {"os.exit(3)", "function main() os.exit(3) end", 3},
      {"os.exit(-1)", "function main() os.exit(-1) end", -1},
      {"os.exit('4')", "function main() os.exit('4') end", 4},
      {"os.exit(nil)", "function main() os.exit(nil) end", 0},
      {"os.exit(true)", "function main() os.exit(true) end", 0},
      {"os.exit(false)", "function main() os.exit(false) end", 1},
      {"os.exit({})", "function main() os.exit({}) end", 1},
      {"os.exit('x')", "function main() os.exit('x') end", 1},
      {"in the chunk", "tolv_sleep(1) os.exit(5)", 5},
      {"through pcall", "function main() pcall(os.exit, 6) tolv_sleep(9) end", 6},
      {"inside a coroutine", "function main() coroutine.wrap(function() os.exit(7) end)() end", 7},
      {"strict globals and no main: a panic",
       "setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    writeScript(c.script);
    EXPECT_EQ(std::optional<int>(c.code), runScriptHost("main.lua"));
    EXPECT_TRUE(doubleFailures.empty());
  }
}

// After a failure the state is closed before the box: a file the script
// left open is written out and closed by then, and a key the script left
// down is released before the box too.
TEST_F(HostTest, AFailedScriptsStateIsClosedBeforeItsBox) {
  resetPlatformDouble();
  fs::remove("closed.txt");
  EXPECT_EQ(main, runHost("kept = io.open('closed.txt', 'w') kept:setvbuf('full') kept:write('x') "
                          "tolv_sendVkCode(0x10) function main() error('x') end"));
  std::ifstream closed("closed.txt");
  std::string text;
  std::getline(closed, text);
  EXPECT_EQ("x", text);
  ASSERT_EQ(1u, doubleKeysSentBeforeFailure.size());
  EXPECT_EQ(2u, doubleKeysSentBeforeFailure[0]);
  EXPECT_TRUE(heldKeyReleases().empty());
}

// What would overflow the script thread's stack, or crash the interpreter,
// fails as a Lua error: the box of a failed main, and the thread lives on to
// show it.
TEST_F(HostTest, WhatWouldCrashFailsInTheBox) {
  const struct {
    const char* label;
    const char* main;
  } cases[] = {
      {"a pattern of 30000 items", "(('a'):rep(30000)):find(('a?'):rep(30000))"},
      {"a pattern one item past the limit", "(('a'):rep(2001)):match(('a?'):rep(2001))"},
      {"gsub with such a pattern", "(('a'):rep(30000)):gsub(('(a?)'):rep(15000), '')"},
      {"gmatch with such a pattern", "for x in (('a'):rep(30000)):gmatch(('a?'):rep(30000)) do end"},
      {"unpack over the whole int range", "unpack({}, -2^31, 2^31 - 1)"},
      {"unpack over more than int holds", "unpack({}, 0, 2^31 - 1)"},
      {"nested pcalls", "local function f() assert(pcall(f)) end f() error('x')"},
      {"gsub calling itself", "local function f() return (('x'):gsub('x', f)) end f()"},
      {"coroutines resuming coroutines", "local function f() return coroutine.wrap(f)() end f()"},
      {"__index calling itself",
       "local t = setmetatable({}, {}) getmetatable(t).__index = function(t, k) return t[k] end "
       "local x = t.x"},
      {"tostring through __tostring", "local t = setmetatable({}, {}) getmetatable(t).__tostring = function(t) "
                                      "return tostring(t) end tostring(t)"},
      {"a chunk nested too deep", "assert(loadstring(('('):rep(100000) .. '1' .. (')'):rep(100000)))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    EXPECT_EQ(main, runHost(std::string("function main() ") + c.main + " end"));
  }
}

// The limit allows what scripts write.
TEST_F(HostTest, PatternsWithinTheLimitMatch) {
  runHost("local s = ('a'):rep(2000) "
          "assert(s:find(('a?'):rep(2000)) == 1) "
          "assert(s:match('^(a+)$') == s) "
          "assert(('x'):rep(5000):find(('x'):rep(5000), 1, true)) "
          "assert(('x'):rep(5000):find(('x'):rep(5000))) "  // no special character: plain text
          "assert(select(2, s:gsub('a', 'b')) == 2000) "
          "tolv_sleep(1)");
  EXPECT_EQ(std::vector<uint32_t>{1}, doubleSleeps);
}

}  // namespace
