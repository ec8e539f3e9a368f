// The hook that comes back: a hook removed behind the program's back (as the
// system does to a hook that once answered too slowly) is installed anew by
// the periodic check once keys have reached the system's raw input, and none
// the hook, since the check before; a healthy hook is left as it is.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "tests/win/desktop.h"

namespace {

// Until input older than the check's slack stands as the system's last.
bool waitForQuietInput() {
  return pumpUntil(
      [] {
        LASTINPUTINFO input = {sizeof input, 0};
        return GetLastInputInfo(&input) && GetTickCount() - input.dwTime >= 1100;
      },
      5000);
}

void typeA() { sendStroke('A', 0x1E); }

class HookHealthTest : public ::testing::Test {
 protected:
  DesktopThread desk;
  void SetUp() override {
    desk.focus();
    resetKeyQueue();
    desk.run([] {
      watchKeyboardInput(GetModuleHandleW(NULL));  // as the program's main thread does
      installTestHook();
    });
  }
  void TearDown() override { desk.run(removeKeyboardHook); }
  void check() { desk.run(checkKeyboardHook); }
};

TEST_F(HookHealthTest, AHealthyHookStays) {
  typeA();
  ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; }));
  const HHOOK before = keyboardHook;
  ASSERT_TRUE(waitForQuietInput());
  check();
  EXPECT_EQ(before, keyboardHook);
  EXPECT_TRUE(conversionActive);
}

void typeAWithXdotool() { ASSERT_EQ(0, xdotool("key a")); }

// Keys that bypass the hook, from another program or from the keyboard
// itself (XTEST, which makes raw input as a keyboard does).
struct Typing {
  const char* label;
  void (*type)();
};
const Typing typings[] = {{"SendInput", typeA}, {"xdotool", typeAWithXdotool}};

TEST_F(HookHealthTest, ARemovedHookComesBack) {
  for (const Typing& typing : typings) {
    SCOPED_TRACE(typing.label);
    ASSERT_TRUE(waitForQuietInput());
    check();  // a check while the hook is whole: what comes next is judged alone
    const HHOOK lost = keyboardHook;
    desk.run([] { UnhookWindowsHookEx(keyboardHook); });  // behind the program's back
    desk.clear();
    typing.type();
    ASSERT_TRUE(pumpUntil([&] { return desk.receivedKeys().size() == 2; })) << describe(desk.received());
    EXPECT_TRUE(drainedEvents().empty());  // the lost hook captured nothing

    ASSERT_TRUE(waitForQuietInput());
    check();
    EXPECT_NE(lost, keyboardHook);
    EXPECT_TRUE(conversionActive);

    desk.clear();
    typing.type();
    ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; }));
    settle();
    EXPECT_TRUE(desk.receivedKeys().empty()) << describe(desk.received());  // withheld again
    resetKeyQueue();
  }
}

// Another program's hook, installed after ours, sees keys first. Moving the
// mouse is no evidence against our hook: it stays where it is, and the later
// hook goes on seeing the physical keys.
TEST_F(HookHealthTest, AfterTheMouseALaterHookStillSeesKeysFirst) {
  desk.installObserver();
  const HHOOK before = keyboardHook;
  INPUT mouse = {};  // a few pixels, the pointer staying on the window
  mouse.type = INPUT_MOUSE;
  mouse.mi.dx = 5;
  mouse.mi.dy = 3;
  mouse.mi.dwFlags = MOUSEEVENTF_MOVE;
  ASSERT_EQ(1u, SendInput(1, &mouse, sizeof mouse));
  ASSERT_TRUE(waitForQuietInput());
  check();
  EXPECT_EQ(before, keyboardHook);

  desk.clear();
  ASSERT_EQ(0, xdotool("key a"));
  ASSERT_TRUE(pumpUntil([&] { return desk.hooked().size() >= 2; }));
  const std::vector<HookedKey> seen = desk.hooked();
  EXPECT_EQ(0x41u, seen[0].vkCode) << describe(seen);
  EXPECT_FALSE(seen[0].injected()) << describe(seen);  // the physical key, not ours
  desk.removeObserver();
}

// Pausing and resuming installs the hook anew, and it captures again.
TEST_F(HookHealthTest, ResumingInstallsAFreshHook) {
  desk.run(removeKeyboardHook);
  desk.run(installTestHook);
  EXPECT_NE(HHOOK{NULL}, keyboardHook);
  typeA();
  EXPECT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; }));
}

TEST_F(HookHealthTest, APausedProgramInstallsNothing) {
  desk.run(removeKeyboardHook);
  typeA();
  ASSERT_TRUE(waitForQuietInput());
  check();
  EXPECT_EQ(HHOOK{NULL}, keyboardHook);
  EXPECT_FALSE(conversionActive);
}

}  // namespace
