// Faults while the program runs: its script thread failing in the middle of
// its work, and the shell losing the icon afterwards. The hook, the icon and
// the menu outlive the thread.

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

// Sends every key on, A as B, until F24 goes down: then fails as the case
// says, in the middle of the events of its input array.
std::string failingScript(const char* failure) {
  return std::string(R"(
function main()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x87 then )") +
         failure + R"( end
    if vkCode == 0x41 then vkCode = 0x42 end
    tolv_sendVkCode(vkCode, keyUp)
  end
  tolv_sleep(1)
end
)";
}

class Fault : public Tolvane {};

// What each coroutine adds to the message as it passes it on.
std::wstring repeated(const std::wstring& text, int times) {
  std::wstring all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Once the failure's box is shown, keys pass to the system unchanged, though
// conversion is active: 20 of another program's keystrokes, every one of
// them, more than the ring holds.
TEST_F(Fault, ScriptThreadFailingLeavesTheTrayWorking) {
  const struct {
    const char* label;
    const char* failure;
    const std::wstring& text;
    const wchar_t* detail;
  } cases[] = {
      {"B: main raises an error", "error('fault')", mainFailureBox, L"main.lua:6: fault"},
      // F24's release may come after its press was read: the script waits
      // for it, so that the array holds one event when it fails.
      {"C: index past the end",
       "while tolv_inputArray_size() == 0 do tolv_sleep(1) end tolv_inputArray_at(tolv_inputArray_size())",
       otherFailureBox, L"tolv_inputArray_at: index 1 is outside the input array (size 1)"},
  };
  std::vector<std::string> twentyAThenB;
  for (int i = 0; i < 20; ++i) twentyAThenB.insert(twentyAThenB.end(), {"down 41", "up 41"});
  twentyAThenB.insert(twentyAThenB.end(), {"down 42", "up 42"});
  const std::vector<std::string> aThenB = {"down 41", "up 41", "down 42", "up 42"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clearTrayRequests();
    ASSERT_TRUE(startRunning(failingScript(c.failure).c_str()));
    EXPECT_EQ(typeIntoTarget("a"), remapped) << "working";
    sendStroke(VK_F24);
    EXPECT_EQ(boxShown(), c.text + L"\n\n" + c.detail);
    EXPECT_TRUE(barrier()) << "icon lost after the failure";
    EXPECT_EQ(keysAcrossThePause(20), twentyAThenB) << "active after the failure";
    EXPECT_EQ(typeIntoTarget("a"), unchanged) << "paused";
    ASSERT_TRUE(togglePause());
    EXPECT_EQ(keysAcrossThePause(1), aThenB) << "resumed";
    ASSERT_TRUE(choose(exitItem));
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(exitCode(program), 0u);
    EXPECT_EQ(requestLog(),
              (std::vector<std::string>{"add active accepted", "add active accepted", "modify paused accepted",
                                        "modify active accepted", "modify paused accepted", "delete accepted"}));
    endProgram(program);
  }
}

// What would overflow the script thread's stack or crash the interpreter is
// a Lua error: the box of a failed main, on the script thread's own stack,
// which holds the interpreter's 200 nested C calls with the longest pattern
// the guard allows at the end of them. The box says which; a message longer
// than the box takes is cut at its limit.
TEST_F(Fault, WhatWouldCrashTheScriptThreadEndsInTheBox) {
  const struct {
    const char* label;
    const char* main;
    std::wstring detail;
  } cases[] = {
      {"a pattern of 30000 items", "(('a'):rep(30000)):find(('a?'):rep(30000))",
       L"main.lua:1: pattern too complex: more than 2000 items"},
      {"unpack over the whole int range", "unpack({}, -2^31, 2^31 - 1)",
       L"main.lua:1: too many results to unpack"},
      {"gsub calling itself", "local function f() return (('x'):gsub('x', f)) end f()", L"C stack overflow"},
      {"coroutines resuming coroutines, each adding to the message, cut at the box's limit",
       "local function f() return coroutine.wrap(f)() end f()", repeated(L"main.lua:1: ", 84).substr(0, 1000)},
      {"a message longer than the box takes", "error(('x'):rep(1500))",
       (L"main.lua:1: " + std::wstring(1500, L'x')).substr(0, 1000)},
      {"the longest pattern under the deepest C calls",
       "local function f(n) if n == 0 then assert((('a'):rep(2000)):find(('a?'):rep(2000))) error('deep') end "
       "local ok, message = pcall(f, n - 1) if not ok then error(message, 0) end end f(190)",
       L"main.lua:1: deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(startRunning((std::string("function main() ") + c.main + " end").c_str()));
    EXPECT_EQ(boxShown(), mainFailureBox + L"\n\n" + c.detail);
    endProgram(program);
  }
}

}  // namespace
