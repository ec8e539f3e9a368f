// No key left down, however the script or the program ends. The script holds
// J down as left Ctrl (sent by virtual key); whatever then stops it from
// sending, the program sends Ctrl's release through a path its hook passes.
// The events are watched where the system delivers them: by a low-level hook
// of this process installed before the program starts, which the program's
// hook, installed later, is called before. It sees only what the program's
// hook lets through. Wine resyncs its key state with the X server at every
// focus change, so the events show a stuck key, not GetAsyncKeyState.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

// J held is left Ctrl; each function key ends the script its own way, or
// sends what the case needs; every other key goes on by its scan code. Each
// event the script reads is written down as "4A down": a function key's
// before its action, any other once its send has returned.
const char holdScript[] = R"(
local log = assert(io.open("events.log", "w"))
local keys = {
  [0x7B] = function() error("F12") end,
  [0x70] = function() os.exit(3) end,
  [0x71] = function() os.exit() end,
  [0x72] = function()  -- the next look-up of main raises outside any protected call
    setmetatable(_G, {__index = function(_, name) error("undefined " .. name) end})
    main = nil
  end,
  [0x73] = function() tolv_sendVkCode(0xE9) end,  -- an access violation, once the crash module is in
  [0x75] = function() while true do tolv_sendVkCode(0xA2) end end,
  [0x76] = function()
    for i = 1, 20000 do
      tolv_sendUnicodeCharacter(0x61)
      tolv_sendUnicodeCharacter(0x61, true)
    end
  end,
}
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    local line = string.format("%02X %s\n", vkCode, keyUp and "up" or "down")
    if keys[vkCode] then
      log:write(line)
      log:flush()
      if not keyUp then return keys[vkCode]() end
    else
      if vkCode == 0x4A then
        tolv_sendVkCode(0xA2, keyUp)
      else
        tolv_sendScanCode(scanCode, keyUp)
      end
      log:write(line)
      log:flush()
    end
  end
end
)";

// The injected events that reached the system: "A2 down", "E7 up".
std::vector<std::string> delivered;
HHOOK earlierHook = NULL;

LRESULT CALLBACK earlierHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (nCode >= 0 && (key->flags & LLKHF_INJECTED)) {
    const bool up = (key->flags & LLKHF_UP) || wParam == WM_KEYUP || wParam == WM_SYSKEYUP;
    char text[16];
    std::snprintf(text, sizeof text, "%02lX %s", key->vkCode, up ? "up" : "down");
    delivered.push_back(text);
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

const std::vector<std::string> ctrlDown = {"A2 down"};
const std::vector<std::string> ctrlDownAndUp = {"A2 down", "A2 up"};

std::string listed(const std::vector<std::string>& events) {
  std::string out;
  for (const std::string& e : events) out += "\n  " + e;
  return out;
}

class HeldKeys : public Tolvane {
 protected:
  void SetUp() override {
    Tolvane::SetUp();
    // Installed before the program's hook, so it is called after it.
    earlierHook = SetWindowsHookExW(WH_KEYBOARD_LL, earlierHookProc, GetModuleHandleW(NULL), 0);
    ASSERT_NE(HHOOK{NULL}, earlierHook);
    start();
  }
  // The program with the script in a fresh folder.
  void start() {
    program = startProgram(makeFolder(holdScript));
    ASSERT_TRUE(waitUntilRunning());
    ASSERT_TRUE(focusTargetWindow(target));
    delivered.clear();
  }
  void restart() {
    xdotool("keyup j");
    endProgram(program);
    start();
  }
  void TearDown() override {
    xdotool("keyup j");
    if (earlierHook) UnhookWindowsHookEx(earlierHook);
    earlierHook = NULL;
    Tolvane::TearDown();
  }
  // J goes down and stays down: the script has sent Ctrl's press, and its
  // send has returned. A pause, a lock or an exit that closes the script's
  // sends while the send is still under way may see Ctrl's release sent
  // twice, by the main thread and by the send itself: harmless, and not what
  // these cases are about.
  void holdJ() {
    ASSERT_EQ(0, xdotool("keydown j"));
    ASSERT_TRUE(pumpUntil([&] { return delivered == ctrlDown && scriptLog() == "4A down\n"; }))
        << "delivered:" << listed(delivered) << "\nthe script's log:\n"
        << scriptLog();
  }
  bool ctrlReleased() {
    return pumpUntil([] { return delivered == ctrlDownAndUp; });
  }
  // Loads the crash module into the program, as another program may load a DLL
  // into it: a thread of the program's own runs LoadLibraryW.
  testing::AssertionResult injectCrashModule() {
    const std::wstring path = testCrashPath();
    const SIZE_T bytes = (path.size() + 1) * sizeof(wchar_t);
    HANDLE process = program.process.hProcess;
    void* remote = VirtualAllocEx(process, NULL, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote || !WriteProcessMemory(process, remote, path.c_str(), bytes, NULL))
      return testing::AssertionFailure() << "cannot write the module's path into the program";
    // kernel32 is at the same place in every process of the session.
    const auto loadLibrary =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    HANDLE thread = CreateRemoteThread(process, NULL, 0, loadLibrary, remote, 0, NULL);
    if (!thread) return testing::AssertionFailure() << "cannot start a thread in the program";
    const bool ended = pumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
    DWORD loaded = 0;  // the module's handle, cut to 32 bits
    GetExitCodeThread(thread, &loaded);
    CloseHandle(thread);
    if (!ended || !loaded) return testing::AssertionFailure() << "the program did not load the crash module";
    return testing::AssertionSuccess();
  }
  void sessionChange(WPARAM change) { PostMessageW(window, WM_WTSSESSION_CHANGE, change, 0); }
  std::string scriptLog() {
    std::string text = readFile(program.folder + L"\\events.log");
    std::erase(text, '\r');  // Wine's C runtime ends lines with CR LF
    return text;
  }
  size_t count(const char* event) { return std::count(delivered.begin(), delivered.end(), event); }
};

TEST_F(HeldKeys, APauseReleasesCtrl) {
  holdJ();
  ASSERT_TRUE(togglePause());
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
}

// The release goes out before the box, which waits for the user.
TEST_F(HeldKeys, AFailureReleasesCtrlBeforeItsBoxIsAnswered) {
  holdJ();
  ASSERT_EQ(0, xdotool("key F12"));
  HWND box = waitForBox();
  ASSERT_NE(HWND{NULL}, box);
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
  EXPECT_EQ(boxText(box), mainFailureBox + L"\n\nmain.lua:4: F12");
}

// The exit item, os.exit with its code and without one, and a panic (an
// error outside any protected call) all end the process after the release.
TEST_F(HeldKeys, EveryExitReleasesCtrl) {
  const struct {
    const char* label;
    const char* key;  // "" for the exit item
    DWORD exitCode;
  } cases[] = {
      {"the exit item", "", 0},
      {"os.exit(3)", "F1", 3},
      {"os.exit()", "F2", 0},
      {"a panic", "F3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (&c != cases) restart();
    holdJ();
    if (*c.key)
      ASSERT_EQ(0, xdotool(std::string("key ") + c.key));
    else
      ASSERT_TRUE(choose(exitItem));
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(c.exitCode, exitCode(program));
    EXPECT_TRUE(ctrlReleased()) << listed(delivered);
    EXPECT_EQ(programBox(program), HWND{NULL});
  }
}

// A crash of the script thread that no guard could turn into a Lua error:
// the main thread removes the hook and releases Ctrl, then shows the box,
// and the process ends once it is answered.
TEST_F(HeldKeys, ACrashOfTheScriptThreadReleasesCtrlAndShowsTheBox) {
  holdJ();
  ASSERT_TRUE(injectCrashModule());
  ASSERT_EQ(0, xdotool("key F4"));
  HWND box = waitForBox(10000);
  ASSERT_NE(HWND{NULL}, box) << "no box after the crash\n" << describeStart();
  EXPECT_EQ(boxText(box), otherFailureBox);
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
  EXPECT_FALSE(trayIconExists(window));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitForExit(program));
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), exitCode(program));
}

// Wine sends no lock notice of its own: the test sends it. At unlock the hook
// comes back, and keys are converted again.
TEST_F(HeldKeys, ALockReleasesCtrlAndTheUnlockResumes) {
  holdJ();
  sessionChange(WTS_SESSION_LOCK);
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
  ASSERT_EQ(0, xdotool("keyup j"));
  sessionChange(WTS_SESSION_UNLOCK);
  ASSERT_TRUE(barrier());
  delivered.clear();
  ASSERT_EQ(0, xdotool("key j"));
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);  // J is Ctrl again
}

// An unlock with no lock before it, conversion active (as when the program
// started in a locked session): the release passes the program's own hook,
// and the script goes on converting.
TEST_F(HeldKeys, AnUnlockWhileActiveReleasesCtrlPastTheHook) {
  holdJ();
  sessionChange(WTS_SESSION_UNLOCK);
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
  ASSERT_EQ(0, xdotool("keyup j"));
  ASSERT_TRUE(barrier());
  delivered.clear();
  ASSERT_EQ(0, xdotool("key j"));
  EXPECT_TRUE(ctrlReleased()) << listed(delivered);
}

// The exit while the script floods Ctrl's presses: the last event to reach
// the system is a release, also for a press that raced the releases.
TEST_F(HeldKeys, TheExitDuringAFloodOfPressesEndsWithARelease) {
  ASSERT_EQ(0, xdotool("key F6"));
  ASSERT_TRUE(pumpUntil([&] { return count("A2 down") >= 50; })) << listed(delivered);
  ASSERT_TRUE(choose(exitItem));
  ASSERT_TRUE(waitForExit(program, 10000));
  settle(300);
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ("A2 up", delivered.back()) << delivered.size() << " events";
}

// A pause stops the script's typing: after it, at most one press that raced
// it reaches the system, with its release.
TEST_F(HeldKeys, APauseStopsATextFlood) {
  ASSERT_EQ(0, xdotool("key F7"));
  ASSERT_TRUE(pumpUntil([&] { return delivered.size() >= 100; })) << listed(delivered);
  ASSERT_TRUE(togglePause());
  const size_t atThePause = delivered.size();
  settle(500);
  EXPECT_LT(atThePause, 40000u) << "the flood ended before the pause";
  EXPECT_LE(delivered.size() - atThePause, 2u);
}

// Nothing held, nothing released: a pause and a resume send nothing.
TEST_F(HeldKeys, NoReleaseForKeysNotHeld) {
  ASSERT_EQ(0, xdotool("key j"));
  ASSERT_TRUE(ctrlReleased());
  delivered.clear();
  ASSERT_TRUE(togglePause());
  ASSERT_TRUE(togglePause());
  settle(300);
  EXPECT_TRUE(delivered.empty()) << listed(delivered);
}

// A key released while conversion is paused: the script never saw the
// release, and is told of it once, as conversion resumes.
TEST_F(HeldKeys, AReleaseMissedDuringAPauseReachesTheScriptOnce) {
  ASSERT_EQ(0, xdotool("keydown a"));
  ASSERT_TRUE(pumpUntil([&] { return scriptLog() == "41 down\n"; })) << scriptLog();
  ASSERT_TRUE(togglePause());
  ASSERT_EQ(0, xdotool("keyup a"));
  ASSERT_TRUE(togglePause());
  ASSERT_EQ(0, xdotool("key b"));
  const std::string seen = "41 down\n41 up\n42 down\n42 up\n";
  EXPECT_TRUE(pumpUntil([&] { return scriptLog() == seen; }));
  settle(300);
  EXPECT_EQ(scriptLog(), seen);
}

}  // namespace
