// The hook that comes back: a hook removed behind the program's back (as the
// system does to a hook that once answered too slowly) is installed anew by
// the periodic checks once keys have reached the system's raw input and none
// the hook, and a probe sent for it has not reached it either; a healthy
// hook, and one that a later hook of another program withholds keys from,
// is left as it is.

#include <gtest/gtest.h>

#include <atomic>

#include "capture/hook.h"
#include "tests/win/desktop.h"

namespace {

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
  ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; })) << describe(drainedEvents());
  const HHOOK before = keyboardHook;
  for (int i = 0; i < 3; ++i) {
    settle();
    check();
  }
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

// Steady typing over a lost hook: a key between every two checks. The hook
// is back by the third check after the loss, that is within two check
// periods of the first check that follows the loss (the probe goes out at
// the second, unanswered); it then captures again.
TEST_F(HookHealthTest, SteadyTypingOverALostHookBringsItBack) {
  for (const Typing& typing : typings) {
    SCOPED_TRACE(typing.label);
    typing.type();
    ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; })) << describe(drainedEvents());
    resetKeyQueue();
    check();  // keys the hook saw
    const HHOOK lost = keyboardHook;
    desk.run([] { UnhookWindowsHookEx(keyboardHook); });  // behind the program's back
    desk.clear();
    int checks = 0;
    while (keyboardHook == lost && checks < 5) {
      typing.type();
      ASSERT_TRUE(pumpUntil([&] { return desk.receivedKeys().size() >= 2; })) << describe(desk.received());
      desk.clear();
      check();
      ++checks;
    }
    EXPECT_NE(lost, keyboardHook);
    EXPECT_LE(checks, 3);
    EXPECT_TRUE(drainedEvents().empty());  // the lost hook captured nothing

    desk.clear();
    typing.type();
    ASSERT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; })) << describe(drainedEvents());
    settle();
    EXPECT_TRUE(desk.receivedKeys().empty()) << describe(desk.received());  // withheld again
    resetKeyQueue();
  }
}

// Another program's hook, installed after ours, that withholds every key of
// the keyboard and lets injected ones through, as such hooks do.
std::atomic<int> withheldByLater{0};
LRESULT CALLBACK withholdingProc(int nCode, WPARAM wParam, LPARAM lParam) {
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (nCode >= 0 && !(key->flags & LLKHF_INJECTED)) {
    ++withheldByLater;
    return 1;
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

// Keys come and our hook sees none of them, as if it were lost, but it sees
// the probe: it stays where it is, behind the later hook, check after check.
TEST_F(HookHealthTest, ALaterWithholdingHookIsNotOvertaken) {
  DesktopThread later(500, 100);
  HHOOK withholder = NULL;
  later.run([&] { withholder = SetWindowsHookExW(WH_KEYBOARD_LL, withholdingProc, GetModuleHandleW(NULL), 0); });
  ASSERT_NE(HHOOK{NULL}, withholder);
  check();
  const HHOOK ours = keyboardHook;
  withheldByLater = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(0, xdotool("key a"));
    ASSERT_TRUE(pumpUntil([&] { return withheldByLater.load() >= 2 * (i + 1); }))
        << "the later hook withheld " << withheldByLater.load() << " events";
    settle();
    check();
    EXPECT_EQ(ours, keyboardHook) << "check " << i + 1;
  }
  EXPECT_TRUE(drainedEvents().empty());  // the later hook kept them all
  later.run([&] { UnhookWindowsHookEx(withholder); });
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
  settle();
  check();
  EXPECT_EQ(before, keyboardHook);

  desk.clear();
  ASSERT_EQ(0, xdotool("key a"));
  ASSERT_TRUE(pumpUntil([&] { return desk.hooked().size() >= 2; })) << describe(desk.hooked());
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
  settle();
  check();
  EXPECT_EQ(HHOOK{NULL}, keyboardHook);
  EXPECT_FALSE(conversionActive);
}

}  // namespace
