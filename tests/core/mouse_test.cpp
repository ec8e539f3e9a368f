// The mouse: what the mouse hook records and where it sends it, how the
// program's mouse output is encoded, and the script functions of both.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "capture/hook_health.h"
#include "capture/mouse_capture.h"
#include "capture/mouse_input.h"
#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "tests/core/fixture.h"

namespace {

struct HookMessageCase {
  uint64_t wParam;
  uint32_t mouseData;
  bool recorded;
  int64_t vkCode;
  int32_t keyUp;
  int32_t mouse;
  int32_t delta;
};

const HookMessageCase hookMessageCases[] = {
    {0x0201, 0, true, 0x01, 0, mouseButton, 0},           // WM_LBUTTONDOWN
    {0x0202, 0, true, 0x01, 1, mouseButton, 0},           // WM_LBUTTONUP
    {0x0204, 0, true, 0x02, 0, mouseButton, 0},           // WM_RBUTTONDOWN
    {0x0205, 0, true, 0x02, 1, mouseButton, 0},           //
    {0x0207, 0, true, 0x04, 0, mouseButton, 0},           // WM_MBUTTONDOWN
    {0x0208, 0, true, 0x04, 1, mouseButton, 0},           //
    {0x020B, 0x00010000, true, 0x05, 0, mouseButton, 0},  // WM_XBUTTONDOWN, XBUTTON1
    {0x020C, 0x00020000, true, 0x06, 1, mouseButton, 0},  // WM_XBUTTONUP, XBUTTON2
    {0x020A, 0xFF880000, true, 0, 0, mouseWheel, -120},   // WM_MOUSEWHEEL, a notch towards the user
    {0x020A, 0x00780000, true, 0, 0, mouseWheel, 120},    //
    {0x020E, 0x00780000, true, 0, 0, mouseHWheel, 120},   // WM_MOUSEHWHEEL, to the right
    {0x0200, 0, false, 0, 0, notMouse, 0},                // WM_MOUSEMOVE: never recorded
    {0x0203, 0, false, 0, 0, notMouse, 0},                // WM_LBUTTONDBLCLK: no low-level hook has it
};

TEST(MouseHook, EachMessageGivesItsEvent) {
  for (const HookMessageCase& c : hookMessageCases) {
    SCOPED_TRACE(c.wParam);
    KeyEvent event;
    ASSERT_EQ(c.recorded, mouseEventFromHook(c.wParam, c.mouseData, -40, 700, 1234, event));
    if (!c.recorded) continue;
    EXPECT_EQ(c.vkCode, event.vkCode);
    EXPECT_EQ(0, event.scanCode);
    EXPECT_EQ(c.keyUp, event.keyUp);
    EXPECT_EQ(c.mouse, event.mouse);
    EXPECT_EQ(c.delta, event.delta);
    EXPECT_EQ(-40, event.x);
    EXPECT_EQ(700, event.y);
    EXPECT_EQ(1234, event.time);
    EXPECT_EQ(noCharacter, event.character);
  }
}

// b:X / B:X a press or release of button X (1 left, 5 X1...), w a wheel's
// turn, k:X / K:X a key; "buttons on/off", "wheel on/off", "close" the gate.
struct MouseStep {
  std::string what;
  const char* route;  // q queued, p passed, f the ring full; "" for the others
};

struct MouseRouteCase {
  const char* label;
  std::vector<MouseStep> steps;
};

KeyEvent mouseStepEvent(const std::string& what) {
  KeyEvent event{0, 0, 0, 0};
  if (what == "w") {
    event.mouse = mouseWheel;
    event.delta = 120;
    return event;
  }
  event.vkCode = what[2] - '0';
  event.keyUp = (what[0] == 'B' || what[0] == 'K') ? 1 : 0;
  if (what[0] == 'k' || what[0] == 'K') {
    event.vkCode = what[2];
    event.scanCode = 0x10;
  } else {
    event.mouse = mouseButton;
  }
  return event;
}

const char* mouseRouteName(KeyRoute route) {
  return route == KeyRoute::queued     ? "q"
         : route == KeyRoute::ringFull ? "f"
         : route == KeyRoute::passed   ? "p"
                                       : "l";
}

const MouseRouteCase mouseRouteCases[] = {
    {"capture off: buttons and wheel pass", {{"b:1", "p"}, {"B:1", "p"}, {"w", "p"}}},
    {"buttons on: a click waits for the script, the wheel passes",
     {{"buttons on", ""}, {"b:1", "q"}, {"B:1", "q"}, {"w", "p"}}},
    {"the wheel on its own", {{"wheel on", ""}, {"w", "q"}, {"b:2", "p"}, {"B:2", "p"}}},
    {"a release goes where its press went, capture turned off between",
     {{"buttons on", ""}, {"b:5", "q"}, {"buttons off", ""}, {"B:5", "q"}, {"b:5", "p"}, {"B:5", "p"}}},
    {"a press that passed has its release pass, capture turned on between",
     {{"b:4", "p"}, {"buttons on", ""}, {"B:4", "p"}}},
    {"before the script asks for input, everything passes",
     {{"buttons on", ""}, {"wheel on", ""}, {"close", ""}, {"b:1", "p"}, {"B:1", "p"}, {"w", "p"}}},
    {"a button shares the ring's room with the keys",
     {{"buttons on", ""},
      {"wheel on", ""},
      {"k:A", "q"},
      {"k:B", "q"},
      {"k:C", "q"},
      {"k:D", "q"},
      {"k:E", "q"},
      {"k:F", "q"},
      {"k:G", "q"},
      {"w", "q"},
      {"w", "q"},
      {"w", "f"},
      {"b:1", "f"},
      {"B:1", "p"},
      {"K:A", "q"}}},
};

TEST(MouseRoutes, ButtonsFollowTheKeysRoutesAndWheelsTheirOwn) {
  for (const MouseRouteCase& c : mouseRouteCases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    captureMouseButtons(false);
    captureMouseWheel(false);
    for (const MouseStep& step : c.steps) {
      SCOPED_TRACE(step.what);
      if (step.what == "buttons on" || step.what == "buttons off") {
        captureMouseButtons(step.what == "buttons on");
      } else if (step.what == "wheel on") {
        captureMouseWheel(true);
      } else if (step.what == "close") {
        closeKeyGate();
      } else {
        const KeyEvent event = mouseStepEvent(step.what);
        const KeyRoute route = event.mouse == notMouse ? routeKeyEvent(event) : routeMouseEvent(event);
        EXPECT_STREQ(step.route, mouseRouteName(route));
      }
    }
  }
  captureMouseButtons(false);
  captureMouseWheel(false);
}

// The hook's answers, capture on: a move goes on whatever it carries; the
// probe is withheld; the program's own clicks go on, another program's are
// captured as the user's are.
TEST(MouseHook, TheHooksAnswers) {
  const struct {
    const char* label;
    uint64_t wParam;
    uint32_t flags;
    uintptr_t extraInfo;
    bool sending;
    MouseVerdict verdict;
  } cases[] = {
      {"a move", 0x0200, 0, 0, false, MouseVerdict::move},
      {"a move with the probe's marker", 0x0200, 1, hookProbeMarker, false, MouseVerdict::move},
      {"the probe", 0x020A, 1, hookProbeMarker, false, MouseVerdict::probe},
      {"a click with the probe's marker, not injected", 0x0201, 0, hookProbeMarker, false, MouseVerdict::withheld},
      {"a click", 0x0201, 0, 0, false, MouseVerdict::withheld},
      {"the program's click", 0x0201, 1, ownInjectionMarker, true, MouseVerdict::passes},
      {"the marker with no send under way", 0x0201, 1, ownInjectionMarker, false, MouseVerdict::withheld},
      {"another program's click", 0x0201, 1, 0, true, MouseVerdict::withheld},
      {"the main thread's release", 0x0202, 1, ownReleaseMarker, false, MouseVerdict::passes},
      {"a press with the release's marker", 0x0204, 1, ownReleaseMarker, false, MouseVerdict::withheld},
      {"a turn, the wheel not captured", 0x020A, 0, 0, false, MouseVerdict::passes},
      {"a message of no button", 0x0203, 0, 0, false, MouseVerdict::passes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    captureMouseButtons(true);
    sendingInput.store(c.sending);
    EXPECT_EQ(c.verdict, judgeMouseMessage(c.wParam, 0x00780000, 10, 20, c.flags, c.extraInfo));
    sendingInput.store(false);
  }
  captureMouseButtons(false);
}

// Capture resumes: a button queued down gets its made-up release, a mouse
// event with no place, as the script must answer it where the pointer is.
TEST(MouseRoutes, AMadeUpReleaseOfAButtonIsAMouseEventWithNoPlace) {
  resetKeyQueue();
  captureMouseButtons(true);
  KeyEvent press = mouseStepEvent("b:2");
  press.x = 5;
  press.y = 6;
  ASSERT_EQ(KeyRoute::queued, routeMouseEvent(press));
  releaseQueuedKeys();
  drainKeyEventRing();
  ASSERT_EQ(2u, inputArray.size());
  EXPECT_EQ(mouseButton, inputArray[1].mouse);
  EXPECT_EQ(2, inputArray[1].vkCode);
  EXPECT_EQ(1, inputArray[1].keyUp);
  EXPECT_EQ(noPosition, inputArray[1].x);
  captureMouseButtons(false);
}

TEST(MouseInputEncoding, EachButtonHasItsFlagsAndComesBackAsItsKey) {
  const struct {
    uint16_t vk;
    uint32_t down, data;
  } buttons[] = {{0x01, 0x0002, 0}, {0x02, 0x0008, 0}, {0x04, 0x0020, 0}, {0x05, 0x0080, 1}, {0x06, 0x0080, 2}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.vk);
    for (bool up : {false, true}) {
      const MouseInput input = mouseButtonInput(b.vk, up);
      EXPECT_EQ(up ? b.down << 1 : b.down, input.dwFlags);
      EXPECT_EQ(b.data, input.mouseData);
      const KeyInput key = buttonKeyInput(input);
      EXPECT_EQ(b.vk, key.wVk);
      EXPECT_EQ(up ? 0x0002u : 0u, key.dwFlags);
      EXPECT_TRUE(isMouseButtonInput(key));
    }
  }
  EXPECT_FALSE(isMouseButtonInput(KeyInput{0x03, 0, 0}));          // VK_CANCEL
  EXPECT_FALSE(isMouseButtonInput(KeyInput{0x01, 0x1E, 0x0008}));  // a scan code, wVk from the system's map
  EXPECT_EQ(0, buttonKeyInput(mouseWheelInput(120, false)).wVk);
  EXPECT_EQ(0, buttonKeyInput(mouseMoveInput(3, 4)).wVk);
}

// The system maps an absolute coordinate to the pixel coordinate * size /
// 65536: every pixel comes back as itself, on screens that begin left of
// the primary monitor too; places off the screen go to its edge.
TEST(MouseInputEncoding, APlaceComesBackAsItsPixel) {
  const ScreenArea screens[] = {{0, 0, 1920, 1080}, {-1280, -200, 3200, 1280}, {0, 0, 1, 1}, {0, 0, 65535, 3}};
  for (const ScreenArea& screen : screens) {
    SCOPED_TRACE(screen.width);
    for (int32_t offset = 0; offset < screen.width; offset += 1 + screen.width / 500) {
      const int32_t coordinate = absoluteCoordinate(screen.left + offset, screen.left, screen.width);
      ASSERT_GE(coordinate, 0);
      ASSERT_LE(coordinate, 65535);
      ASSERT_EQ(offset, static_cast<int32_t>(int64_t{coordinate} * screen.width / 65536)) << offset;
    }
    EXPECT_EQ(screen.width - 1,
              int64_t{absoluteCoordinate(screen.left + screen.width - 1, screen.left, screen.width)} *
                  screen.width / 65536);
    EXPECT_EQ(0, absoluteCoordinate(screen.left - 50, screen.left, screen.width));
    EXPECT_EQ(65535, absoluteCoordinate(screen.left + screen.width + 50, screen.left, screen.width));
  }
}

class MouseScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    releaseHeldKeys([](const KeyInput&) { return true; });  // what earlier tests left held
    captureMouseButtons(false);
    captureMouseWheel(false);
    forgetPointerPlace();
  }
  void TearDown() override {
    releaseHeldKeys([](const KeyInput&) { return true; });
    captureMouseButtons(false);
    captureMouseWheel(false);
    ScriptTest::TearDown();
  }
};

struct MouseSendCase {
  const char* call;
  MouseInput sent;
};

// The double's screen is 1000 by 500 pixels from (-200, 0).
const MouseSendCase mouseSendCases[] = {
    {"tolv_sendVkCode(1)", {0, 0, 0, 0x0002}},
    {"tolv_sendVkCode(1, true)", {0, 0, 0, 0x0004}},
    {"tolv_sendVkCode(2)", {0, 0, 0, 0x0008}},
    {"tolv_sendVkCode(4, true)", {0, 0, 0, 0x0040}},
    {"tolv_sendVkCode(5)", {0, 0, 1, 0x0080}},
    {"tolv_sendVkCode(6, true)", {0, 0, 2, 0x0100}},
    {"tolv_sendVkCode(0x10001)", {0, 0, 0, 0x0002}},  // the low 16 bits
    {"tolv_sendVkCode(1, false, -200, 0)", {0, 0, 0, 0xC003}},
    {"tolv_sendVkCode(1, false, 300, 250)", {32768, 32768, 0, 0xC003}},
    {"tolv_sendVkCode(2, true, 300.7, '250')", {0, 0, 0, 0x0010}},  // a place is two numbers
    {"tolv_sendVkCode(5, false, 799, 499)", {65471, 65405, 1, 0xC081}},
    {"tolv_sendMouseWheel(-120)", {0, 0, 0xFFFFFF88, 0x0800}},
    {"tolv_sendMouseWheel(240, true)", {0, 0, 240, 0x1000}},
    {"tolv_sendMouseWheel(2^40)", {0, 0, 0x7FFFFFFF, 0x0800}},
    {"tolv_sendMouseMove(10, -5)", {10, -5, 0, 0x0001}},
    {"tolv_sendMouseMove()", {0, 0, 0, 0x0001}},
};

TEST_F(MouseScriptTest, EachMouseCallSendsOneMouseInputAndNoKey) {
  for (const MouseSendCase& c : mouseSendCases) {
    SCOPED_TRACE(c.call);
    doubleSentMice.clear();
    EXPECT_EQ("0", run(std::string("return select('#', ") + c.call + ")"));
    ASSERT_EQ(1u, doubleSentMice.size());
    const MouseInput& sent = doubleSentMice[0].input;
    EXPECT_EQ(c.sent.dx, sent.dx);
    EXPECT_EQ(c.sent.dy, sent.dy);
    EXPECT_EQ(c.sent.mouseData, sent.mouseData);
    EXPECT_EQ(c.sent.dwFlags, sent.dwFlags);
    EXPECT_EQ(ownInjectionMarker, doubleSentMice[0].extraInfo);
    EXPECT_TRUE(doubleSentMice[0].sendingInputRaised);
  }
  EXPECT_TRUE(doubleSentKeys.empty());
}

// A button sent at the place where the pointer already is does not move it.
// Where the pointer is: the place of the last message the mouse hook was
// handed, the system asked only when the hook has seen none since it was
// installed. The double's system pointer is at (300, 250).
TEST_F(MouseScriptTest, AButtonAtThePointersPlaceMovesNothing) {
  struct Seen {
    uint64_t wParam;
    int32_t x, y;
  };
  const struct {
    const char* label;
    std::vector<Seen> seen;  // the hook's messages, oldest first
    bool forgotten;          // the hook installed again after them
    const char* call;
    uint32_t flags;
  } cases[] = {
      {"nothing seen: the system's place", {}, false, "tolv_sendVkCode(1, false, 300, 250)", 0x0002},
      {"nothing seen, a pixel away", {}, false, "tolv_sendVkCode(1, true, 301, 250)", 0xC005},
      {"a move seen there", {{0x0200, 40, 60}}, false, "tolv_sendVkCode(1, false, 40, 60)", 0x0002},
      {"the hook's place before the system's",
       {{0x0200, 40, 60}},
       false,
       "tolv_sendVkCode(1, false, 300, 250)",
       0xC003},
      {"a click there, then a move away",
       {{0x0201, 40, 60}, {0x0200, 41, 60}},
       false,
       "tolv_sendVkCode(1, false, 40, 60)",
       0xC003},
      {"a click there, the last seen",
       {{0x0200, 41, 60}, {0x0201, 40, 60}},
       false,
       "tolv_sendVkCode(1, false, 40, 60)",
       0x0002},
      {"a place left of and above the origin",
       {{0x0200, -150, -1}},
       false,
       "tolv_sendVkCode(2, false, -150, -1)",
       0x0008},
      {"y of the place, x another", {{0x0200, -150, -1}}, false, "tolv_sendVkCode(2, false, -151, -1)", 0xC009},
      {"the hook installed again: the system's place",
       {{0x0200, 40, 60}},
       true,
       "tolv_sendVkCode(1, false, 300, 250)",
       0x0002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    forgetPointerPlace();
    doublePointerX = 300;
    doublePointerY = 250;
    for (const Seen& s : c.seen) judgeMouseMessage(s.wParam, 0, s.x, s.y, 0, 0);
    if (c.forgotten) forgetPointerPlace();
    doubleSentMice.clear();
    run(c.call);
    ASSERT_EQ(1u, doubleSentMice.size());
    EXPECT_EQ(c.flags, doubleSentMice[0].input.dwFlags);
  }
}

// A button the script pressed is a held key: the releases of a pause, an
// exit or a failure send it up as mouse input, with the release marker.
TEST_F(MouseScriptTest, AButtonSentDownIsReleasedAsMouseInput) {
  run("tolv_sendVkCode(2, false, 10, 10) tolv_sendVkCode(5) tolv_sendVkCode(0x41)");
  std::vector<uint16_t> held;
  for (const KeyInput& k : heldKeyReleases()) held.push_back(k.wVk);
  EXPECT_EQ((std::vector<uint16_t>{0x02, 0x05, 0x41}), held);
  doubleSentMice.clear();
  doubleSentKeys.clear();
  releaseHeldKeys(sendMarkedKeyInput);
  ASSERT_EQ(2u, doubleSentMice.size());
  EXPECT_EQ(0x0010u, doubleSentMice[0].input.dwFlags);  // RIGHTUP, where the pointer is
  EXPECT_EQ(0x0100u, doubleSentMice[1].input.dwFlags);  // XUP
  EXPECT_EQ(1u, doubleSentMice[1].input.mouseData);
  EXPECT_EQ(ownReleaseMarker, doubleSentMice[0].extraInfo);
  ASSERT_EQ(1u, doubleSentKeys.size());
  EXPECT_EQ(0x41, doubleSentKeys[0].input.wVk);
  EXPECT_TRUE(heldKeyReleases().empty());
}

TEST_F(MouseScriptTest, AButtonSentUpIsNoLongerHeld) {
  run("tolv_sendVkCode(1, false, 0, 0) tolv_sendVkCode(1, true)");
  EXPECT_TRUE(heldKeyReleases().empty());
}

TEST_F(MouseScriptTest, TheScriptReadsAMouseEventsPlaceAndDelta) {
  KeyEvent press{0x05, 0, 0, 10};
  press.mouse = mouseButton;
  press.x = -30;
  press.y = 40;
  KeyEvent madeUp{0x05, 0, 1, 11};
  madeUp.mouse = mouseButton;
  KeyEvent wheel{0, 0, 0, 12};
  wheel.mouse = mouseHWheel;
  wheel.x = 1;
  wheel.y = 2;
  wheel.delta = -240;
  pushKeyEvent(KeyEvent{0x41, 0x1E, 0, 9});
  pushKeyEvent(press);
  pushKeyEvent(madeUp);
  pushKeyEvent(wheel);
  EXPECT_EQ("nil", run("return tolv_inputArray_mouse(0)"));
  EXPECT_EQ("5 0 false 10 nil", run("return tolv_inputArray_at(1)"));
  EXPECT_EQ("button -30 40", run("return tolv_inputArray_mouse(1)"));
  EXPECT_EQ("button nil nil", run("return tolv_inputArray_mouse(2)"));
  EXPECT_EQ("0 0 false 12 nil", run("return tolv_inputArray_at(3)"));
  EXPECT_EQ("hwheel 1 2 -240", run("return tolv_inputArray_mouse(3)"));
  EXPECT_THROW(run("return tolv_inputArray_mouse(4)"), std::out_of_range);
}

TEST_F(MouseScriptTest, CaptureIsTheScriptsToTurnOnAndOff) {
  EXPECT_FALSE(mouseButtonsCaptured());
  run("tolv_captureMouse(true)");
  EXPECT_TRUE(mouseButtonsCaptured());
  EXPECT_FALSE(mouseWheelCaptured());
  run("tolv_captureWheel(1) tolv_captureMouse()");
  EXPECT_FALSE(mouseButtonsCaptured());
  EXPECT_TRUE(mouseWheelCaptured());
}

}  // namespace
