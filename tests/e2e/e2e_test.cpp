// The whole program under Wine, driven from outside as its user and its shell
// drive it. Each case starts tolvane.exe in a fresh folder with the case's
// main.lua and compares what it observes with a table of expectations.

#include <string>
#include <string_view>
#include <vector>

#include "capture/own_injection.h"
#include "tests/e2e/fixture.h"

namespace {

using namespace std::literals;

// Sends every key on as it came, but A as B.
const char remapScript[] = R"(
function main()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x41 then vkCode = 0x42 end
    tolv_sendVkCode(vkCode, keyUp)
  end
  tolv_sleep(1)
end
)";

// Writes a file in the current folder, for the scripts below that tell
// what they ran.
#define PUT "local function put(name, text) local f = io.open(name, 'w'); f:write(text); f:close() end\n"

const char idleScript[] = "function main() tolv_sleep(10) end\n";
const char longSleepScript[] = "function main() tolv_sleep(600000) end\n";

// One suite for each part of the program the user meets; CTest runs each
// suite as a test of its own.
class Keys : public Tolvane {};
class Menu : public Tolvane {};
class Start : public Tolvane {};
class Script : public Tolvane {};
class Tray : public Tolvane {};
class Release : public Tolvane {};

TEST_F(Tray, TheTwoIconsDiffer) {
  ASSERT_FALSE(activeImage.empty());
  ASSERT_FALSE(pausedImage.empty());
  EXPECT_NE(activeImage, pausedImage);
}

// A key's whole road: xdotool, the hook, the script, the injection, the
// focused window; and the pause item between the hook and the script.
TEST_F(Keys, PauseAndResumeThroughTheMenu) {
  ASSERT_TRUE(startRunning(remapScript));
  struct Step {
    const char* label;
    bool toggle;
    std::vector<std::string> keys;
    std::vector<std::string> requests;
  };
  const Step steps[] = {
      {"started", false, remapped, {"add active accepted"}},
      {"paused", true, unchanged, {"add active accepted", "modify paused accepted"}},
      {"resumed", true, remapped, {"add active accepted", "modify paused accepted", "modify active accepted"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.toggle) {
      ASSERT_TRUE(togglePause());
    }
    EXPECT_EQ(typeIntoTarget("a"), step.keys);
    EXPECT_EQ(requestLog(), step.requests);
  }
}

// Sends A's events on as B's by virtual-key code, every other key by its
// scan code, and writes down each event it reads.
const char vkOrScanScript[] = R"(
local log = assert(io.open("events.log", "w"))
function main()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    log:write(string.format("%d %d %d\n", vkCode, scanCode, keyUp and 1 or 0))
    log:flush()
    if vkCode == 0x41 then
      tolv_sendVkCode(0x42, keyUp)
    else
      tolv_sendScanCode(scanCode, keyUp)
    end
  end
  tolv_sleep(1)
end
)";

// Typed keys sent on by either kind of injection: the window receives them
// remapped, never the original A, and the script sees each typed event once
// and none of its own. A key sent by virtual-key code carries the scan code it
// was sent with, 0; one sent by scan code, the virtual key it stands for.
TEST_F(Keys, TypedKeysArriveRemappedAndTheScriptSeesEachOnce) {
  ASSERT_TRUE(startRunning(vkOrScanScript));
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  ASSERT_EQ(0, xdotool("key a s Right a"));
  EXPECT_TRUE(pumpUntil([] { return targetKeys().size() >= 8; }));
  settle(300);
  EXPECT_EQ(targetKeys(), (std::vector<std::string>{"down 42", "up 42", "down 53", "up 53", "down 27", "up 27",
                                                    "down 42", "up 42"}));
  EXPECT_EQ(targetScanCodes(), (std::vector<std::string>{"down 00", "up 00", "down 1F", "up 1F", "down 4D ext",
                                                         "up 4D ext", "down 00", "up 00"}));
  EXPECT_EQ(targetText(), L"bsb");
  EXPECT_EQ(targetExtraInfo(), std::vector<ULONG_PTR>(8, ownInjectionMarker)) << "keys the script did not send";

  // vkCode scanCode keyUp: A, S, Right (extended), A.
  const std::string seen = "65 30 0\n65 30 1\n83 31 0\n83 31 1\n39 57421 0\n39 57421 1\n65 30 0\n65 30 1\n";
  const auto log = [&] {
    std::string text = readFile(program.folder + L"\\events.log");
    std::erase(text, '\r');  // Wine's C runtime ends lines with CR LF
    return text;
  };
  EXPECT_TRUE(pumpUntil([&] { return log().size() >= seen.size(); }));
  settle(200);
  EXPECT_EQ(log(), seen);
  EXPECT_TRUE(isRunning(program.process)) << "tolvane.exe ended";
}

TEST_F(Menu, OpensAtThePointerWhenAButtonGoesDown) {
  ASSERT_TRUE(startRunning(idleScript));
  const struct {
    UINT mouseMessage;
    int x, y;
  } cases[] = {{WM_LBUTTONDOWN, 200, 150}, {WM_RBUTTONDOWN, 420, 330}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouseMessage);
    movePointer(c.x, c.y);
    HWND menu = openMenu(c.mouseMessage);
    ASSERT_TRUE(menu);
    RECT place;
    GetWindowRect(menu, &place);
    EXPECT_EQ(place.left, c.x);
    EXPECT_EQ(place.top, c.y);
    closeMenu(menu);
    EXPECT_TRUE(menuClosed());
  }
}

TEST_F(Menu, OtherMouseMessagesOpenNothing) {
  ASSERT_TRUE(startRunning(idleScript));
  for (UINT mouseMessage :
       {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_MBUTTONDOWN}) {
    SCOPED_TRACE(mouseMessage);
    postTrayCallback(window, mouseMessage);
    ASSERT_TRUE(barrier());
    EXPECT_EQ(programMenu(program), nullptr);
  }
}

TEST_F(Menu, CloseItemAndEscapeChangeNothing) {
  ASSERT_TRUE(startRunning(remapScript));
  const struct {
    const char* label;
    int downs;  // 0: Escape
  } ways[] = {{"close item", closeItem}, {"escape", 0}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    HWND menu = openMenu(WM_LBUTTONDOWN);
    ASSERT_TRUE(menu);
    if (way.downs)
      chooseMenuItem(menu, way.downs);
    else
      closeMenu(menu);
    ASSERT_TRUE(menuClosed());
    EXPECT_EQ(typeIntoTarget("a"), remapped);
    EXPECT_EQ(requestLog(), std::vector<std::string>{"add active accepted"});
    EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 0), WAIT_TIMEOUT);
  }
}

TEST_F(Menu, ExitItemRemovesTheIconAndEndsWithCodeZero) {
  const struct {
    const char* label;
    const char* script;
  } cases[] = {{"idle", idleScript}, {"in a long sleep", longSleepScript}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(startRunning(c.script));
    ASSERT_TRUE(choose(exitItem));
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(exitCode(program), 0u);
    EXPECT_EQ(requestLog(), (std::vector<std::string>{"add active accepted", "delete accepted"}));
    EXPECT_FALSE(trayIconExists(window));
    endProgram(program);
    clearTrayRequests();
  }
}

// The second instance asks nothing of the shell: the log is read from the
// moment the first one runs, as a request of an earlier case's program may
// still come in before that.
TEST_F(Start, SecondInstanceEndsAtOnceAndTheFirstRunsOn) {
  ASSERT_TRUE(startRunning(remapScript));
  clearTrayRequests();
  other = startProgram(makeFolder(PUT "put('ran.txt', 'ran')\n"
                                      "function main() end\n"));
  ASSERT_TRUE(waitForExit(other));
  EXPECT_EQ(exitCode(other), 0u);
  EXPECT_EQ(readFile(other.folder + L"\\ran.txt"), "");
  EXPECT_EQ(programWindow(other), nullptr);
  EXPECT_EQ(requestLog(), std::vector<std::string>{});
  EXPECT_TRUE(trayIconExists(window));
  EXPECT_EQ(typeIntoTarget("a"), remapped);
  HWND menu = openMenu(WM_LBUTTONDOWN);
  ASSERT_TRUE(menu);
  closeMenu(menu);
  EXPECT_TRUE(menuClosed());
}

TEST_F(Start, CloseRequestReturnsZeroAndChangesNothing) {
  ASSERT_TRUE(startRunning(remapScript));
  DWORD_PTR result = 1;
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 0u);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(barrier());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_EQ(typeIntoTarget("a"), remapped);
}

// The show command of the start-up information and the command line's
// arguments are both ignored: the window stays hidden, main.lua of the
// current folder runs.
TEST_F(Start, CommandLineAndShowCommandHaveNoEffect) {
  const char script[] = PUT "put('ran.txt', 'main.lua')\n"
                            "function main() tolv_sleep(10) end\n";
  const struct {
    const char* label;
    const wchar_t* arguments;
    WORD show;
  } cases[] = {
      {"plain", L"", SW_SHOWNORMAL},
      {"arguments", L"other.lua /show --help", SW_SHOWNORMAL},
      {"maximized", L"other.lua", SW_SHOWMAXIMIZED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = c.show;
    const std::wstring folder = makeFolder(script);
    writeFile(folder + L"\\other.lua", PUT "put('ran.txt', 'other.lua')\n");
    program = startProgram(folder, c.arguments, &startup);
    ASSERT_TRUE(waitUntilRunning());
    EXPECT_TRUE(pumpUntil([&] { return readFile(folder + L"\\ran.txt") == "main.lua"; }));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
    HWND menu = openMenu(WM_RBUTTONDOWN);
    ASSERT_TRUE(menu);
    closeMenu(menu);
    ASSERT_TRUE(menuClosed());
    EXPECT_FALSE(IsWindowVisible(window));
    endProgram(program);
  }
}

// The chunk runs once, then main again and again.
TEST_F(Script, ChunkAndMainOfMainLuaRun) {
  ASSERT_TRUE(startRunning(PUT "put('chunk.txt', 'chunk')\n"
                               "local calls = 0\n"
                               "function main()\n"
                               "  calls = calls + 1\n"
                               "  if calls == 3 then put('main.txt', 'main ' .. calls) end\n"
                               "  tolv_sleep(1)\n"
                               "end\n"));
  EXPECT_TRUE(pumpUntil([&] { return readFile(program.folder + L"\\main.txt") == "main 3"; }));
  EXPECT_EQ(readFile(program.folder + L"\\chunk.txt"), "chunk");
}

// Bytes that are no script: an executable's start, NULs, high bytes.
constexpr std::string_view binaryGarbage = "\x7f"
                                           "ELF\x02\x01\x01\x00\x00\xff\xfe\x80\x81\x00\x1f\x8b\x08\x00\xc3\x28"sv;
// A compiled chunk's header as this build writes it, then bytes that are no
// chunk: the length of its first string reads as the largest there is.
constexpr std::string_view bytecodeGarbage =
    "\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00\xff\xff\xff\xff\xff\xff\xff\xff\x13\x37"sv;

// Each failure shows its text, and afterwards the thread is gone while the
// hook, the icon and the menu work on: keys pass to the system unchanged,
// conversion active or not, so that the user can type, fix main.lua and save
// it; the pause item pauses, resumes and exits. A byte-order mark is no
// failure: every loader skips it.
TEST_F(Script, FailureShowsItsTextWhileTheMenuWorks) {
  const struct {
    const char* label;
    std::string_view script;
    const std::wstring& text;
    const wchar_t* detail;  // below the text, after a blank line
  } cases[] = {
      {"A: syntax error", "function main(\n", loadFailureBox,
       L"main.lua:2: <name> or '...' expected near '<eof>'"},
      {"A: an error after a byte-order mark, its line counted",
       "\xEF\xBB\xBF"
       "\nerror('x')\n",
       loadFailureBox, L"main.lua:2: x"},
      {"A: binary garbage", binaryGarbage, loadFailureBox, L"main.lua:1: unexpected symbol near 'char(127)'"},
      {"A: compiled chunk of garbage", bytecodeGarbage, loadFailureBox, L"main.lua: binary chunks are not loaded"},
      {"A: chunk raises a table", "error({code = 1})\n", loadFailureBox, L"(error object is a table value)"},
      {"B: main fails", "function main() error('stop') end\n", mainFailureBox, L"main.lua:1: stop"},
      {"B: main raises a table", "function main() error({code = 1}) end\n", mainFailureBox,
       L"(error object is a table value)"},
      {"B: empty file, so no main", "", mainFailureBox, L"main is not a function: the global main is nil"},
      {"B: no main", "x = 1\n", mainFailureBox, L"main is not a function: the global main is nil"},
      {"B: main is a number", "main = 42\n", mainFailureBox,
       L"main is not a function: the global main is a number"},
      {"B: endless recursion", "local function f() return f() + 1 end\nfunction main() return f() end\n",
       mainFailureBox, L"main.lua:1: stack overflow"},
      {"B: endless recursion through a metamethod",
       "local t = setmetatable({}, {__index = function(t, k) return t[k] end})\nfunction main() return t.x end\n",
       mainFailureBox, L"main.lua:1: C stack overflow"},
      {"C: index out of range", "function main() tolv_inputArray_at(7) end\n", otherFailureBox,
       L"tolv_inputArray_at: index 7 is outside the input array (size 0)"},
      {"C: index past the end through pcall",
       "function main() pcall(function() return tolv_inputArray_at(tolv_inputArray_size()) end) end\n",
       otherFailureBox, L"tolv_inputArray_at: index 0 is outside the input array (size 0)"},
  };
  const std::vector<std::string> aThenB = {"down 41", "up 41", "down 42", "up 42"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clearTrayRequests();
    program = startProgram(makeFolder(c.script));
    ASSERT_TRUE(waitUntilRunning());
    EXPECT_EQ(boxShown(), c.text + L"\n\n" + c.detail);
    EXPECT_EQ(keysAcrossThePause(), aThenB) << "active after the failure";
    EXPECT_EQ(typeIntoTarget("a"), unchanged) << "paused";
    ASSERT_TRUE(togglePause());
    EXPECT_EQ(keysAcrossThePause(), aThenB) << "resumed";
    ASSERT_TRUE(choose(exitItem));
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(exitCode(program), 0u);
    EXPECT_EQ(requestLog(),
              (std::vector<std::string>{"add active accepted", "modify paused accepted", "modify active accepted",
                                        "modify paused accepted", "delete accepted"}));
    endProgram(program);
  }
}

// A script can end the whole process; so does an error that the library
// meets outside its protected calls, through its panic handler. Either at
// once or, once the shell runs, on another program's key.
TEST_F(Script, ScriptEndsTheProcessWithItsCode) {
  const char undefinedRaises[] =
      "setmetatable(_G, {__index = function(_, name) error('undefined: ' .. name) end})";
  const std::string onKey = "function main() if tolv_inputArray_size() > 0 then ";
  const std::string end = " end tolv_sleep(1) end\n";
  const struct {
    const char* label;
    std::string script;
    bool onAKey;
    DWORD code;
  } cases[] = {
      {"os.exit in the chunk", "os.exit(3)\n", false, 3},
      {"os.exit in main", onKey + "os.exit(3)" + end, true, 3},
      {"_G's __index raises, no main", undefinedRaises + "\n"s, false, 1},
      {"_G's __index raises, main removed", onKey + undefinedRaises + " main = nil" + end, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    program = startProgram(makeFolder(c.script.c_str()));
    if (c.onAKey) {
      ASSERT_TRUE(waitUntilRunning());
      sendStroke('A');
    }
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(exitCode(program), c.code);
    endProgram(program);
  }
}

// A restarted shell has lost every icon and says so; the icon comes back in
// the state it had, and the state is the program's own: keys are converted
// while it shows active, and the menu toggles it on from there.
TEST_F(Tray, TaskbarCreatedBringsTheIconBack) {
  ASSERT_TRUE(startRunning(remapScript));
  const struct {
    const char* label;
    bool toggle;
    const char* readded;
    const std::vector<std::string>& keys;
  } cases[] = {
      {"active", false, "add active accepted", remapped},
      {"paused", true, "add paused accepted", unchanged},
      {"resumed", true, "add active accepted", remapped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.toggle) {
      ASSERT_TRUE(togglePause());
    }
    loseTrayIcon(window);
    ASSERT_FALSE(trayIconExists(window));
    PostMessageW(window, taskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return trayIconExists(window); }));
    EXPECT_EQ(requestLog().back(), c.readded);
    EXPECT_EQ(typeIntoTarget("a"), c.keys);
  }
  HWND menu = openMenu(WM_LBUTTONDOWN);
  ASSERT_TRUE(menu);
  closeMenu(menu);
  EXPECT_TRUE(menuClosed());
}

// An announcement while the icon still exists leaves one icon, brought up to
// date, and no retry.
TEST_F(Tray, TaskbarCreatedWhileTheIconExistsKeepsIt) {
  ASSERT_TRUE(startRunning(idleScript));
  PostMessageW(window, taskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(pumpUntil([&] { return trayRequests().size() >= 3; }));
  EXPECT_EQ(requestLog(),
            (std::vector<std::string>{"add active accepted", "add active refused", "modify active accepted"}));
  EXPECT_TRUE(trayIconExists(window));
}

// A shell that is not ready yet: each attempt asks to add the icon, then to
// bring it up to date.
TEST_F(Tray, RefusedIconIsAskedForAgain) {
  refuseTrayRequests(6);
  program = startProgram(makeFolder(remapScript));
  EXPECT_TRUE(waitUntilRunning());
  const std::vector<std::string> refusedAttempt = {"add active refused", "modify active refused"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), refusedAttempt.begin(), refusedAttempt.end());
  expected.push_back("add active accepted");
  EXPECT_EQ(requestLog(), expected);
  EXPECT_EQ(typeIntoTarget("a"), remapped);
  EXPECT_TRUE(choose(exitItem));
  EXPECT_TRUE(waitForExit(program));
}

// With no icon after 10 s of attempts the program says so and ends; the
// keyboard is free while its box is open.
TEST_F(Tray, IconRefusedForGoodEndsTheProgram) {
  refuseTrayRequests(-1);
  program = startProgram(makeFolder(remapScript));
  pumpUntil([&] { return (window = programWindow(program)) != NULL; });
  HWND box = waitForBox(30000);  // 10 s of attempts, on their timer
  ASSERT_TRUE(box) << "waited 30 s for the box\n" << describeStart();
  EXPECT_EQ(boxText(box), trayIconFailureText);
  std::vector<std::string> attempts;
  for (const TrayRequest& request : trayRequests())
    if (request.message == NIM_ADD) attempts.push_back(describe(request));
  EXPECT_EQ(attempts, std::vector<std::string>(21, "add active refused"));
  EXPECT_EQ(typeIntoTarget("a"), unchanged);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitForExit(program));
  EXPECT_EQ(exitCode(program), 0u);
}

// The release folder, copied alone into a fresh folder, runs: its example
// main.lua sends every key on by its scan code (A's is 1E).
TEST_F(Release, RunsFromAFreshFolderWithOnlyItsOwnFiles) {
  const std::wstring folder = copyToFreshFolder(releaseFolderPath());
  EXPECT_NE(readFile(folder + L"\\main.lua"), "");
  program = startProgram(folder, L"", NULL, folder + L"\\tolvane.exe");
  ASSERT_TRUE(waitUntilRunning());
  typeIntoTarget("a");
  EXPECT_EQ(targetScanCodes(), (std::vector<std::string>{"down 1E", "up 1E"}));
  EXPECT_EQ(programBox(program), nullptr);
  ASSERT_TRUE(choose(exitItem));
  ASSERT_TRUE(waitForExit(program));
  EXPECT_EQ(exitCode(program), 0u);
}

}  // namespace
