// No key left down. The script holds J down as left Ctrl (sent by virtual
// key); whatever then stops the program from sending (a pause, a failure of
// the script, the exit, a locked session) the program sends Ctrl's release
// itself. Another program's low-level hook, installed after the program's,
// sees every event first, the program's own injections included: it records
// those carrying the program's marker. Wine resyncs its key state with the X
// server at every focus change, so the events show a stuck key, not
// GetAsyncKeyState.

#include <string>
#include <vector>

#include "capture/own_injection.h"
#include "tests/e2e/fixture.h"

namespace {

// J held is left Ctrl; F12 fails the script; every other key goes on by its
// scan code. Each event the script reads is written down as "4A down".
const char holdScript[] = R"(
local log = assert(io.open("events.log", "w"))
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    log:write(string.format("%02X %s\n", vkCode, keyUp and "up" or "down"))
    log:flush()
    if vkCode == 0x7B then error("F12") end
    if vkCode == 0x4A then
      tolv_sendVkCode(0xA2, keyUp)
    else
      tolv_sendScanCode(scanCode, keyUp)
    end
  end
end
)";

// The program's own injections as the later hook sees them: "A2 down".
std::vector<std::string> ownEvents;
HHOOK laterHook = NULL;

LRESULT CALLBACK laterHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (nCode >= 0 && (key->flags & LLKHF_INJECTED) && key->dwExtraInfo == ownInjectionMarker) {
    char text[16];
    std::snprintf(text, sizeof text, "%02lX %s", key->vkCode, (key->flags & LLKHF_UP) ? "up" : "down");
    ownEvents.push_back(text);
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

const std::vector<std::string> ctrlDown = {"A2 down"};
const std::vector<std::string> ctrlDownAndUp = {"A2 down", "A2 up"};

class HeldKeys : public Tolvane {
 protected:
  void SetUp() override {
    Tolvane::SetUp();
    ASSERT_TRUE(startRunning(holdScript));
    // Installed after the program's hook, so it is called first.
    laterHook = SetWindowsHookExW(WH_KEYBOARD_LL, laterHookProc, GetModuleHandleW(NULL), 0);
    ASSERT_NE(HHOOK{NULL}, laterHook);
    ASSERT_TRUE(focusTargetWindow(target));
    ownEvents.clear();
  }
  void TearDown() override {
    xdotool("keyup j");
    if (laterHook) UnhookWindowsHookEx(laterHook);
    laterHook = NULL;
    Tolvane::TearDown();
  }
  // J goes down and stays down: the script has sent Ctrl's press.
  void holdJ() {
    ASSERT_EQ(0, xdotool("keydown j"));
    ASSERT_TRUE(pumpUntil([] { return ownEvents == ctrlDown; })) << describe(ownEvents);
  }
  bool ctrlReleased() {
    return pumpUntil([] { return ownEvents == ctrlDownAndUp; });
  }
  void sessionChange(WPARAM change) { PostMessageW(window, WM_WTSSESSION_CHANGE, change, 0); }
  std::string scriptLog() {
    std::string text = readFile(program.folder + L"\\events.log");
    std::erase(text, '\r');  // Wine's C runtime ends lines with CR LF
    return text;
  }
  static std::string describe(const std::vector<std::string>& events) {
    std::string out;
    for (const std::string& e : events) out += "\n  " + e;
    return out;
  }
};

TEST_F(HeldKeys, APauseReleasesCtrl) {
  holdJ();
  ASSERT_TRUE(togglePause());
  EXPECT_TRUE(ctrlReleased()) << describe(ownEvents);
}

// The release goes out before the box, which waits for the user.
TEST_F(HeldKeys, AFailureReleasesCtrlBeforeItsBoxIsAnswered) {
  holdJ();
  ASSERT_EQ(0, xdotool("key F12"));
  HWND box = waitForBox();
  ASSERT_NE(HWND{NULL}, box);
  EXPECT_EQ(ownEvents, ctrlDownAndUp) << describe(ownEvents);
  EXPECT_EQ(boxText(box), mainFailureBox);
}

TEST_F(HeldKeys, TheExitReleasesCtrl) {
  holdJ();
  ASSERT_TRUE(choose(exitItem));
  ASSERT_TRUE(waitForExit(program));
  EXPECT_EQ(ownEvents, ctrlDownAndUp) << describe(ownEvents);
}

// Wine sends no lock notice of its own: the test sends it. At unlock the hook
// comes back, and keys are converted again.
TEST_F(HeldKeys, ALockReleasesCtrlAndTheUnlockResumes) {
  holdJ();
  sessionChange(WTS_SESSION_LOCK);
  EXPECT_TRUE(ctrlReleased()) << describe(ownEvents);
  ASSERT_EQ(0, xdotool("keyup j"));
  sessionChange(WTS_SESSION_UNLOCK);
  ASSERT_TRUE(barrier());
  ownEvents.clear();
  ASSERT_EQ(0, xdotool("key j"));
  EXPECT_TRUE(ctrlReleased()) << describe(ownEvents);  // J is Ctrl again
}

// Nothing held, nothing released: a pause and a resume send nothing.
TEST_F(HeldKeys, NoReleaseForKeysNotHeld) {
  ASSERT_EQ(0, xdotool("key j"));
  ASSERT_TRUE(ctrlReleased());
  ownEvents.clear();
  ASSERT_TRUE(togglePause());
  ASSERT_TRUE(togglePause());
  settle(300);
  EXPECT_TRUE(ownEvents.empty()) << describe(ownEvents);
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
