// The hook that comes back: a hook removed behind the program's back (as the
// system does to a hook that once answered too slowly) is installed anew by
// the periodic check once keys have reached the system's raw input without
// reaching the hook; a healthy hook is left as it is.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "tests/win/desktop.h"

namespace {

// Until input older than the check's slack stands as the system's last.
bool waitForQuietInput() {
  return pumpUntil([] {
    LASTINPUTINFO input = {sizeof input, 0};
    return GetLastInputInfo(&input) && GetTickCount() - input.dwTime >= 1100;
  }, 5000);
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

TEST_F(HookHealthTest, ARemovedHookComesBack) {
  const HHOOK lost = keyboardHook;
  desk.run([] { UnhookWindowsHookEx(keyboardHook); });  // behind the program's back
  desk.clear();
  typeA();
  ASSERT_TRUE(pumpUntil([&] { return desk.receivedKeys().size() == 2; })) << describe(desk.received());
  EXPECT_TRUE(drainedEvents().empty());  // the lost hook captured nothing

  ASSERT_TRUE(waitForQuietInput());
  check();
  EXPECT_NE(lost, keyboardHook);
  EXPECT_TRUE(conversionActive);

  desk.clear();
  typeA();
  ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; }));
  settle();
  EXPECT_TRUE(desk.receivedKeys().empty()) << describe(desk.received());  // withheld again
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
