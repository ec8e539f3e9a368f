#ifndef TOLVANE_TESTS_DESKTOP_SUITE_H
#define TOLVANE_TESTS_DESKTOP_SUITE_H

// A suite's fixture around one test window: under Wine, hiding or destroying
// the focused window takes two seconds, so the suite shares one. The suite
// starts with nothing of ours left running by an earlier one. Each test
// starts with the window in the foreground, an empty queue and no hook, and
// leaves the same.

#include <gtest/gtest.h>

#include <iostream>

#include "capture/hook.h"
#include "tests/support/known_desktop.h"
#include "tests/win/desktop.h"

class DesktopSuite : public ::testing::Test {
 protected:
  static inline DesktopThread* desktop = nullptr;
  static void SetUpTestSuite() {
    const std::string leftovers = endLeftoverProcesses();
    if (!leftovers.empty()) std::cout << "desktop: " << leftovers << std::flush;
    desktop = new DesktopThread;
  }
  static void TearDownTestSuite() {
    delete desktop;
    desktop = nullptr;
  }
  DesktopThread& desk = *desktop;
  ScriptState script;
  void SetUp() override {
    desk.focus();
    ASSERT_EQ(desk.window(), GetForegroundWindow()) << "the test window did not come to the foreground\n"
                                                    << "  test window: " << describeWindow(desk.window()) << "\n"
                                                    << describeDesktop();
    resetKeyQueue();
  }
  void TearDown() override {
    desk.removeObserver();
    desk.run(removeKeyboardHook);
    desk.clear();
  }
};

#endif
