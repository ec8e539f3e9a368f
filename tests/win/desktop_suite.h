#ifndef TOLVANE_TESTS_DESKTOP_SUITE_H
#define TOLVANE_TESTS_DESKTOP_SUITE_H

// A suite's fixture around one test window: under Wine, hiding or destroying
// the focused window takes two seconds, so the suite shares one. Each test
// starts with the window in the foreground, an empty queue and no hook, and
// leaves the same.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "tests/win/desktop.h"

class DesktopSuite : public ::testing::Test {
 protected:
  static inline DesktopThread* desktop = nullptr;
  static void SetUpTestSuite() { desktop = new DesktopThread; }
  static void TearDownTestSuite() {
    delete desktop;
    desktop = nullptr;
  }
  DesktopThread& desk = *desktop;
  ScriptState script;
  void SetUp() override {
    desk.focus();
    ASSERT_EQ(desk.window(), GetForegroundWindow());
    resetKeyQueue();
  }
  void TearDown() override {
    desk.removeObserver();
    desk.run(removeKeyboardHook);
    desk.clear();
  }
};

#endif
