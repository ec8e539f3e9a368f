// The mouse hook against the real system: installed and removed with the
// keyboard hook on a thread that pumps messages, fed by xdotool (XTEST, a
// physical mouse to Wine) over the test window and by SendInput; what it
// records, with the pointer's place, what it passes, and its return after a
// loss.

#include <gtest/gtest.h>

#include <string>

#include "capture/hook.h"
#include "capture/mouse_capture.h"
#include "capture/mouse_input.h"
#include "capture/own_injection.h"
#include "tests/win/desktop.h"
#include "tests/win/desktop_suite.h"

namespace {

class MouseHook : public DesktopSuite {
 protected:
  void SetUp() override {
    DesktopSuite::SetUp();
    openKeyGate();
    desk.run(installTestHook);
    GetCursorPos(&pointer);
  }
  void TearDown() override {
    captureMouseButtons(false);
    captureMouseWheel(false);
    DesktopSuite::TearDown();
  }
  POINT pointer = {};
};

TEST_F(MouseHook, ComesAndGoesWithTheKeyboardHook) {
  const HHOOK first = mouseHook;
  EXPECT_NE(HHOOK{NULL}, first);
  desk.run(installTestHook);  // a second installation keeps the first
  EXPECT_EQ(first, mouseHook);
  desk.run(removeKeyboardHook);
  EXPECT_EQ(HHOOK{NULL}, mouseHook);
  EXPECT_EQ(HHOOK{NULL}, keyboardHook);
}

std::string shown(const KeyEvent& e) {
  if (e.mouse == mouseButton) return "vk " + std::to_string(e.vkCode) + (e.keyUp ? " up" : " down");
  if (e.mouse == notMouse) return "key " + std::to_string(e.vkCode);
  return std::string(e.mouse == mouseWheel ? "wheel " : "hwheel ") + std::to_string(e.delta);
}

// Each of X's buttons as the script sees it: 1 to 3 and 8, 9 the buttons,
// 4 to 7 the wheels, each with the pointer's place.
TEST_F(MouseHook, XtestButtonsAndWheelsReachTheScript) {
  const struct {
    int button;
    std::vector<std::string> events;
  } cases[] = {
      {1, {"vk 1 down", "vk 1 up"}}, {3, {"vk 2 down", "vk 2 up"}}, {2, {"vk 4 down", "vk 4 up"}},
      {8, {"vk 5 down", "vk 5 up"}}, {9, {"vk 6 down", "vk 6 up"}}, {4, {"wheel 120"}},
      {5, {"wheel -120"}},           {6, {"hwheel -120"}},          {7, {"hwheel 120"}},
  };
  captureMouseButtons(true);
  captureMouseWheel(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    resetKeyQueue();
    ASSERT_EQ(0, xdotool("click " + std::to_string(c.button)));
    ASSERT_TRUE(pumpUntil([&] { return drainedEvents().size() >= c.events.size(); })) << describe(drainedEvents());
    settle();
    const std::vector<KeyEvent> events = drainedEvents();
    std::vector<std::string> seen;
    for (const KeyEvent& e : events) {
      seen.push_back(shown(e));
      EXPECT_EQ(pointer.x, e.x);
      EXPECT_EQ(pointer.y, e.y);
      EXPECT_EQ(0, e.scanCode);
    }
    EXPECT_EQ(c.events, seen);
  }
}

// With capture off the clicks and turns pass and nothing is recorded; the
// moves always pass.
TEST_F(MouseHook, CaptureOffRecordsNothing) {
  ASSERT_EQ(0, xdotool("click 1 click 4 click 8 mousemove_relative 5 5 mousemove_relative -- -5 -5"));
  settle(300);
  EXPECT_TRUE(drainedEvents().empty()) << describe(drainedEvents());
}

// The program's own clicks pass its hook (the flag raised and the marker
// set); another program's are captured like the user's.
TEST_F(MouseHook, TheProgramsClicksPassAndOthersAreCaptured) {
  captureMouseButtons(true);
  ASSERT_TRUE(sendOwnMouseInput(mouseButtonInput(0x02, false)));
  ASSERT_TRUE(sendOwnMouseInput(mouseButtonInput(0x02, true)));
  ASSERT_TRUE(sendMarkedKeyInput(KeyInput{0x01, 0, 0x0002}));  // a release of the main thread's
  settle();
  EXPECT_TRUE(drainedEvents().empty()) << describe(drainedEvents());
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_XDOWN;
  input.mi.mouseData = XBUTTON2;
  input.mi.dwExtraInfo = ownInjectionMarker;  // the marker without the flag is another program's
  ASSERT_EQ(1u, SendInput(1, &input, sizeof input));
  input.mi.dwFlags = MOUSEEVENTF_XUP;
  ASSERT_EQ(1u, SendInput(1, &input, sizeof input));
  ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; })) << describe(drainedEvents());
  EXPECT_EQ("vk 6 down", shown(drainedEvents()[0]));
}

// A mouse hook removed behind the program's back comes back within three
// checks of clicks that reached the system and not the hook.
TEST_F(MouseHook, ALostHookComesBack) {
  desk.run([] { watchKeyboardInput(GetModuleHandleW(NULL)); });
  desk.run(checkKeyboardHook);
  const HHOOK lost = mouseHook;
  desk.run([] { UnhookWindowsHookEx(mouseHook); });
  int checks = 0;
  while (mouseHook == lost && checks < 5) {
    ASSERT_EQ(0, xdotool("click 1"));
    settle();
    desk.run(checkKeyboardHook);
    ++checks;
  }
  EXPECT_NE(lost, mouseHook);
  EXPECT_LE(checks, 3);
  captureMouseButtons(true);
  resetKeyQueue();
  ASSERT_EQ(0, xdotool("click 1"));
  EXPECT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; })) << "the new hook captures nothing";
}

}  // namespace
