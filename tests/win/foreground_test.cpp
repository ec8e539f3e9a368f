// The foreground watch against the real system, in one process: the suite's
// desktop thread stands in for the program's main thread (the watch is
// started there, and its message loop takes the notices); the script
// functions are called from this thread, as from the script thread.
//
// Wine 8 sends no EVENT_SYSTEM_FOREGROUND of its own, so after each change of
// the foreground window the test sends the notice that Windows sends,
// NotifyWinEvent's, which reaches the watch's hook as the system's would.

#include <gtest/gtest.h>

#include <vector>

#include "capture/foreground.h"
#include "tests/support/text.h"
#include "tests/win/desktop_suite.h"

namespace {

// A class name beyond ASCII, for a second window of this process.
const wchar_t otherClass[] = L"Tolvane前面テスト";

LRESULT CALLBACK otherWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ForegroundTest : public DesktopSuite {
 protected:
  static inline HWND other = NULL;  // on the suite's desktop thread

  static void SetUpTestSuite() {
    DesktopSuite::SetUpTestSuite();
    desktop->run([] {
      WNDCLASSEXW wc = {};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = otherWindowProc;
      wc.hInstance = GetModuleHandleW(NULL);
      wc.lpszClassName = otherClass;
      RegisterClassExW(&wc);
      other = CreateWindowExW(0, otherClass, L"other", WS_POPUP | WS_BORDER | WS_VISIBLE, 450, 100, 200, 150, NULL,
                              NULL, GetModuleHandleW(NULL), NULL);
      startForegroundWatch();
    });
  }
  static void TearDownTestSuite() {
    desktop->run([] { DestroyWindow(other); });
    DesktopSuite::TearDownTestSuite();
  }

  // Brings a window of the desktop thread, or the desktop, to the front and
  // sends the notice of it.
  void bringToFront(HWND window) {
    desk.run([&] { SetForegroundWindow(window); });
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == window; }))
        << "waited 5 s for " << describeWindow(window) << " to come to the front\n"
        << describeDesktop();
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
  }

  // Whether the script reads this answer within the time, the notice having
  // come through the desktop thread's message loop.
  bool answers(const std::string& expected) {
    return pumpUntil([&] { return script.run("return tolv_getForegroundApp()") == expected; }, 3000);
  }
  std::string answer() { return script.run("return tolv_getForegroundApp()"); }
};

TEST_F(ForegroundTest, EachNoticeBringsTheNamesOfItsWindow) {
  const std::string test = thisProgramName() + " TolvaneTestWindow";
  const std::string second = thisProgramName() + " " + utf8(otherClass);
  bringToFront(desk.window());
  ASSERT_TRUE(answers(test)) << answer();
  bringToFront(other);
  EXPECT_TRUE(answers(second)) << answer();
  bringToFront(desk.window());
  EXPECT_TRUE(answers(test)) << answer();
  // Nothing else in front: the desktop.
  bringToFront(GetDesktopWindow());
  EXPECT_TRUE(answers("explorer.exe #32769")) << answer();
}

// The start takes the window in front; with none, nil and nil.
TEST_F(ForegroundTest, TheStartTakesTheWindowInFront) {
  desk.run(startForegroundWatch);
  EXPECT_EQ(thisProgramName() + " TolvaneTestWindow", answer());
  desk.run([&] { SetForegroundWindow(GetDesktopWindow()); });
  ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == GetDesktopWindow(); }))
      << "waited 5 s for the desktop to come to the front\n"
      << describeDesktop();
  desk.run(startForegroundWatch);
  EXPECT_EQ("explorer.exe #32769", answer());
}

// Last, as it leaves both windows hidden: under Wine, hiding the last
// visible window leaves no foreground window. Another program's window, such
// as the shell's tray while an earlier suite's icon is still in it, would
// take the foreground instead: it is hidden first.
TEST_F(ForegroundTest, WithNoWindowInFrontNilAndNil) {
  ASSERT_TRUE(hideOtherProgramsWindows()) << describeDesktop();
  desk.run([&] {
    ShowWindow(other, SW_HIDE);
    ShowWindow(desk.window(), SW_HIDE);
  });
  ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == NULL; }))
      << "a window in front with this test's hidden\n"
      << describeDesktop();
  desk.run(startForegroundWatch);
  EXPECT_EQ("nil nil", answer());
  EXPECT_EQ("2", script.run("return select('#', tolv_getForegroundApp())"));
}

}  // namespace
