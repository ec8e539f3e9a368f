// IME control against the real system, the open status and the conversion
// mode, in one process, each test window's IME window answering for an IME
// (tests/win/ime_window.h). The script
// functions are called from this thread, as from the script thread: another
// thread than the window's.

#include <gtest/gtest.h>

#include <thread>

#include "capture/hook.h"
#include "tests/support/known_desktop.h"
#include "tests/win/ime_window.h"

namespace {

struct ImeCase {
  const char* chunk;
  LRESULT statusBefore, modeBefore;
  const char* results;
  std::vector<ImeRequestSeen> requests;  // thread not compared here
  LRESULT statusAfter, modeAfter;
};

// Each request reaches the IME window and its answer comes back: the open
// status, and the conversion mode, whose answer's upper bits and whose sign
// do not leak through the real message. How the calls read their arguments
// and the answer is the core's tests' matter.
const ImeCase imeCases[] = {
    {"return tolv_isImeEnabled()", 0, 0, "false", {{getOpenStatus, 0, 0}}, 0, 0},
    {"return tolv_isImeEnabled()", 1, 0, "true", {{getOpenStatus, 0, 0}}, 1, 0},
    {"tolv_enableIme()", 0, 0, "", {{setOpenStatus, 1, 0}}, 1, 0},
    {"tolv_disableIme()", 1, 0, "", {{setOpenStatus, 0, 0}}, 0, 0},
    {"tolv_enableIme() return tolv_isImeEnabled()",
     0,
     0,
     "true",
     {{setOpenStatus, 1, 0}, {getOpenStatus, 0, 0}},
     1,
     0},
    {"tolv_disableIme() return tolv_isImeEnabled()",
     1,
     0,
     "false",
     {{setOpenStatus, 0, 0}, {getOpenStatus, 0, 0}},
     0,
     0},
    {"return tolv_getImeConversionMode()", 0, 0x19, "25", {{getConversionMode, 0, 0}}, 0, 0x19},
    {"return tolv_getImeConversionMode()",
     0,
     (LRESULT{1} << 32) | 0x1B,
     "27",
     {{getConversionMode, 0, 0}},
     0,
     (LRESULT{1} << 32) | 0x1B},
    {"tolv_setImeConversionMode(0x1B)", 0, 0x19, "", {{setConversionMode, 0x1B, 0}}, 0, 0x1B},
    {"tolv_setImeConversionMode(-1)", 0, 0, "", {{setConversionMode, 0xFFFFFFFF, 0}}, 0, 0xFFFFFFFF},
    {"tolv_setImeConversionMode(0x10) return tolv_getImeConversionMode()",
     0,
     0x19,
     "16",
     {{setConversionMode, 0x10, 0}, {getConversionMode, 0, 0}},
     0,
     0x10},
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
    w.setMode(c.modeBefore);
    EXPECT_EQ(c.results, script.run(c.chunk));
    const std::vector<ImeRequestSeen> got = w.requests();
    EXPECT_EQ(c.requests.size(), got.size());
    for (size_t i = 0; i < got.size() && i < c.requests.size(); ++i) {
      EXPECT_EQ(c.requests[i].request, got[i].request);
      EXPECT_EQ(c.requests[i].lParam, got[i].lParam);
      EXPECT_EQ(w.desk.threadId(), got[i].thread);  // sent across threads
    }
    EXPECT_EQ(c.statusAfter, w.status());
    EXPECT_EQ(c.modeAfter, w.mode());
  }
}

// With no foreground window no IME window is asked: false or nil, nothing
// sent.
TEST(ImeTest, WithNoForegroundWindowNoImeAndNothing) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.setStatus(1);
  w.setMode(0x19);
  ASSERT_TRUE(hideOtherProgramsWindows()) << describeDesktop();  // none may take the foreground
  w.desk.run([&] { ShowWindow(w.desk.window(), SW_HIDE); });
  ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == NULL; })) << describeDesktop();
  ScriptState script;
  EXPECT_EQ("false", script.run("return tolv_isImeEnabled()"));
  EXPECT_EQ("", script.run("tolv_enableIme() tolv_disableIme()"));
  EXPECT_EQ("nil", script.run("return tolv_getImeConversionMode()"));
  EXPECT_EQ("", script.run("tolv_setImeConversionMode(0x1B)"));
  EXPECT_TRUE(w.requests().empty());
  EXPECT_EQ(1, w.status());
  EXPECT_EQ(0x19, w.mode());
}

// Each call acts on the window in the foreground at its own moment.
TEST(ImeTest, EachCallFollowsTheForegroundWindow) {
  ImeWindow a(100), b(450);
  ASSERT_NE(nullptr, a.ime);
  ASSERT_NE(nullptr, b.ime);
  ASSERT_NE(a.ime, b.ime);  // one default IME window per thread
  a.setStatus(1);
  b.setStatus(0);
  a.setMode(0x19);
  b.setMode(0x1B);
  ScriptState script;

  a.desk.focus();
  ASSERT_EQ(a.desk.window(), GetForegroundWindow());
  EXPECT_EQ("true", script.run("return tolv_isImeEnabled()"));
  EXPECT_EQ("25", script.run("return tolv_getImeConversionMode()"));
  b.desk.focus();
  ASSERT_EQ(b.desk.window(), GetForegroundWindow());
  EXPECT_EQ("false", script.run("return tolv_isImeEnabled()"));
  EXPECT_EQ("27", script.run("return tolv_getImeConversionMode()"));
  script.run("tolv_enableIme()");
  script.run("tolv_setImeConversionMode(0)");
  a.desk.focus();
  ASSERT_EQ(a.desk.window(), GetForegroundWindow());
  script.run("tolv_disableIme()");

  const std::vector<ImeRequestSeen> toA = a.requests(), toB = b.requests();
  ASSERT_EQ(3u, toA.size());
  EXPECT_EQ(getOpenStatus, toA[0].request);
  EXPECT_EQ(getConversionMode, toA[1].request);
  EXPECT_EQ(setOpenStatus, toA[2].request);
  EXPECT_EQ(0, toA[2].lParam);
  ASSERT_EQ(4u, toB.size());
  EXPECT_EQ(getOpenStatus, toB[0].request);
  EXPECT_EQ(getConversionMode, toB[1].request);
  EXPECT_EQ(setOpenStatus, toB[2].request);
  EXPECT_EQ(1, toB[2].lParam);
  EXPECT_EQ(setConversionMode, toB[3].request);
  EXPECT_EQ(0, toB[3].lParam);
  EXPECT_EQ(0, a.status());
  EXPECT_EQ(1, b.status());
  EXPECT_EQ(0x19, a.mode());
  EXPECT_EQ(0, b.mode());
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
  resetKeyQueue();                  // the gate open, as for a script that takes keys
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

// A thread that stops serving its messages holds no call past the limit:
// no answer is no IME, nil, and the window answers again once it serves.
TEST(ImeTest, AThreadThatStopsServingAnswersNoModeWithinTheLimit) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.setMode(0x19);
  w.desk.focus();
  ASSERT_EQ(w.desk.window(), GetForegroundWindow());
  ScriptState script;
  HANDLE hung = CreateEventW(NULL, TRUE, FALSE, NULL), release = CreateEventW(NULL, TRUE, FALSE, NULL);
  std::thread holder([&] {
    w.desk.run([&] {
      SetEvent(hung);
      WaitForSingleObject(release, 10000);
    });
  });
  ASSERT_TRUE(pumpUntil([&] { return WaitForSingleObject(hung, 0) == WAIT_OBJECT_0; }));
  const DWORD start = GetTickCount();
  EXPECT_EQ("nil", script.run("return tolv_getImeConversionMode()"));
  EXPECT_EQ("", script.run("tolv_setImeConversionMode(0x1B)"));
  const DWORD spent = GetTickCount() - start;
  EXPECT_LT(spent, 1000u) << "two requests, each limited to 200 ms";
  SetEvent(release);
  holder.join();
  CloseHandle(hung);
  CloseHandle(release);
  // The request that timed out may still be handled once the thread serves
  // its messages again; the next query is answered.
  EXPECT_TRUE(pumpUntil([&] { return script.run("return tolv_getImeConversionMode()") != "nil"; }));
}

}  // namespace
