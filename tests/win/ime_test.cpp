// IME control against the real system, in one process, each test window's
// IME window answering for an IME (tests/win/ime_window.h). The script
// functions are called from this thread, as from the script thread: another
// thread than the window's.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "tests/win/ime_window.h"

namespace {

struct ImeCase {
  const char* chunk;
  LRESULT statusBefore;
  const char* results;
  std::vector<ImeRequestSeen> requests;  // thread not compared here
  LRESULT statusAfter;
};

// Each request reaches the IME window and its answer comes back. How the
// calls read their arguments and the answer is the core's tests' matter.
const ImeCase imeCases[] = {
    {"return tolv_isImeEnabled()", 0, "false", {{getOpenStatus, 0, 0}}, 0},
    {"return tolv_isImeEnabled()", 1, "true", {{getOpenStatus, 0, 0}}, 1},
    {"tolv_enableIme()", 0, "", {{setOpenStatus, 1, 0}}, 1},
    {"tolv_disableIme()", 1, "", {{setOpenStatus, 0, 0}}, 0},
    {"tolv_enableIme() return tolv_isImeEnabled()", 0, "true", {{setOpenStatus, 1, 0}, {getOpenStatus, 0, 0}}, 1},
    {"tolv_disableIme() return tolv_isImeEnabled()",
     1,
     "false",
     {{setOpenStatus, 0, 0}, {getOpenStatus, 0, 0}},
     0},
};

TEST(ImeTest, RequestsGoToTheForegroundWindowsImeWindow) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.desk.focus();
  ASSERT_EQ(w.desk.window(), GetForegroundWindow());
  ScriptState script;
  for (const ImeCase& c : imeCases) {
    SCOPED_TRACE(c.chunk);
    w.clear();
    w.setStatus(c.statusBefore);
    EXPECT_EQ(c.results, script.run(c.chunk));
    const std::vector<ImeRequestSeen> got = w.requests();
    EXPECT_EQ(c.requests.size(), got.size());
    for (size_t i = 0; i < got.size() && i < c.requests.size(); ++i) {
      EXPECT_EQ(c.requests[i].request, got[i].request);
      EXPECT_EQ(c.requests[i].lParam, got[i].lParam);
      EXPECT_EQ(w.desk.threadId(), got[i].thread);  // sent across threads
    }
    EXPECT_EQ(c.statusAfter, w.status());
  }
}

// With no foreground window the message goes to no window: false, nothing.
TEST(ImeTest, WithNoForegroundWindowFalseAndNothing) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.setStatus(1);
  w.desk.run([&] { ShowWindow(w.desk.window(), SW_HIDE); });
  ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == NULL; }));
  ScriptState script;
  EXPECT_EQ("false", script.run("return tolv_isImeEnabled()"));
  EXPECT_EQ("", script.run("tolv_enableIme() tolv_disableIme()"));
  EXPECT_TRUE(w.requests().empty());
  EXPECT_EQ(1, w.status());
}

// Each call acts on the window in the foreground at its own moment.
TEST(ImeTest, EachCallFollowsTheForegroundWindow) {
  ImeWindow a(100), b(450);
  ASSERT_NE(nullptr, a.ime);
  ASSERT_NE(nullptr, b.ime);
  ASSERT_NE(a.ime, b.ime);  // one default IME window per thread
  a.setStatus(1);
  b.setStatus(0);
  ScriptState script;

  a.desk.focus();
  ASSERT_EQ(a.desk.window(), GetForegroundWindow());
  EXPECT_EQ("true", script.run("return tolv_isImeEnabled()"));
  b.desk.focus();
  ASSERT_EQ(b.desk.window(), GetForegroundWindow());
  EXPECT_EQ("false", script.run("return tolv_isImeEnabled()"));
  script.run("tolv_enableIme()");
  a.desk.focus();
  ASSERT_EQ(a.desk.window(), GetForegroundWindow());
  script.run("tolv_disableIme()");

  const std::vector<ImeRequestSeen> toA = a.requests(), toB = b.requests();
  ASSERT_EQ(2u, toA.size());
  EXPECT_EQ(getOpenStatus, toA[0].request);
  EXPECT_EQ(setOpenStatus, toA[1].request);
  EXPECT_EQ(0, toA[1].lParam);
  ASSERT_EQ(2u, toB.size());
  EXPECT_EQ(getOpenStatus, toB[0].request);
  EXPECT_EQ(setOpenStatus, toB[1].request);
  EXPECT_EQ(1, toB[1].lParam);
  EXPECT_EQ(0, a.status());
  EXPECT_EQ(1, b.status());
}

// A foreground window that does not answer holds the script thread for no
// more than the limit (200 ms): the answer is "no IME", and meanwhile the
// program's hook, on a thread of its own, goes on taking keys.
TEST(ImeTest, AHungWindowCountsAsNoImeWithinTheLimit) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.setStatus(1);
  w.desk.focus();
  ASSERT_EQ(w.desk.window(), GetForegroundWindow());
  DesktopThread program(450, 100);  // the program's main thread, which holds the hook
  program.run(installTestHook);
  ScriptState script;

  w.hangFor(1500);
  const DWORD began = GetTickCount();
  EXPECT_EQ("false", script.run("return tolv_isImeEnabled()"));
  EXPECT_LT(GetTickCount() - began, 1000u);
  sendStroke('A', 0x1E);
  EXPECT_TRUE(pumpUntil([] { return drainedEvents().size() == 2; }));

  w.hangFor(1500);
  EXPECT_EQ("", script.run("tolv_disableIme()"));
  EXPECT_LT(GetTickCount() - began, 2000u);
  program.run(removeKeyboardHook);
  resetKeyQueue();
}

}  // namespace
