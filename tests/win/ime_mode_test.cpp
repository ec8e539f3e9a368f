// The IME conversion mode against the real system, in one process: Wine has
// no IME of its own, so each test window's default IME window (which belongs
// to the window's thread) is subclassed to answer IMC_GETCONVERSIONMODE and
// IMC_SETCONVERSIONMODE from a stored mode and to record the requests. The
// script functions are called from this thread, as from the script thread.

#include <gtest/gtest.h>

#include <thread>

#include "tests/win/ime_window.h"

namespace {

struct ModeCase {
  const char* chunk;
  LRESULT modeBefore;
  const char* results;
  std::vector<ImeRequestSeen> requests;  // thread not compared here
  LRESULT modeAfter;
};

// What the IME window receives and answers, through the real message: the
// answer's upper bits and the mode's sign do not leak through.
const ModeCase modeCases[] = {
    {"return tolv_getImeConversionMode()", 0x19, "25", {{getConversionMode, 0, 0}}, 0x19},
    {"return tolv_getImeConversionMode()",
     (LRESULT{1} << 32) | 0x1B,
     "27",
     {{getConversionMode, 0, 0}},
     (LRESULT{1} << 32) | 0x1B},
    {"tolv_setImeConversionMode(0x1B)", 0x19, "", {{setConversionMode, 0x1B, 0}}, 0x1B},
    {"tolv_setImeConversionMode(-1)", 0, "", {{setConversionMode, 0xFFFFFFFF, 0}}, 0xFFFFFFFF},
    {"tolv_setImeConversionMode(0x10) return tolv_getImeConversionMode()",
     0x19,
     "16",
     {{setConversionMode, 0x10, 0}, {getConversionMode, 0, 0}},
     0x10},
};

TEST(ImeModeTest, RequestsGoToTheForegroundWindowsImeWindow) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.desk.focus();
  ASSERT_EQ(w.desk.window(), GetForegroundWindow());
  ScriptState script;
  for (const ModeCase& c : modeCases) {
    SCOPED_TRACE(c.chunk);
    w.clear();
    w.setMode(c.modeBefore);
    EXPECT_EQ(c.results, script.run(c.chunk));
    const std::vector<ImeRequestSeen> got = w.requests();
    EXPECT_EQ(c.requests.size(), got.size());
    for (size_t i = 0; i < got.size() && i < c.requests.size(); ++i) {
      EXPECT_EQ(c.requests[i].request, got[i].request);
      EXPECT_EQ(c.requests[i].lParam, got[i].lParam);
      EXPECT_EQ(w.desk.threadId(), got[i].thread);  // sent across threads
    }
    EXPECT_EQ(c.modeAfter, w.mode());
  }
}

// Each call asks the window in the foreground at its own moment.
TEST(ImeModeTest, EachCallFollowsTheForegroundWindow) {
  ImeWindow a(100), b(450);
  ASSERT_NE(nullptr, a.ime);
  ASSERT_NE(nullptr, b.ime);
  a.setMode(0x19);
  b.setMode(0x1B);
  ScriptState script;
  a.desk.focus();
  ASSERT_EQ(a.desk.window(), GetForegroundWindow());
  EXPECT_EQ("25", script.run("return tolv_getImeConversionMode()"));
  b.desk.focus();
  ASSERT_EQ(b.desk.window(), GetForegroundWindow());
  EXPECT_EQ("27", script.run("return tolv_getImeConversionMode()"));
  script.run("tolv_setImeConversionMode(0)");
  EXPECT_EQ(0x19, a.mode());
  EXPECT_EQ(0, b.mode());
}

// A thread that stops serving its messages holds no call past the limit:
// no answer is no IME, nil, and the window answers again once it serves.
TEST(ImeModeTest, AHungWindowAnswersNilWithinTheLimit) {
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

// With no foreground window no IME window is asked: nil, nothing sent.
TEST(ImeModeTest, WithNoForegroundWindowNilAndNothing) {
  ImeWindow w(100);
  ASSERT_NE(nullptr, w.ime);
  w.setMode(0x19);
  w.desk.run([&] { ShowWindow(w.desk.window(), SW_HIDE); });
  ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == NULL; }));
  ScriptState script;
  EXPECT_EQ("nil", script.run("return tolv_getImeConversionMode()"));
  EXPECT_EQ("", script.run("tolv_setImeConversionMode(0x1B)"));
  EXPECT_TRUE(w.requests().empty());
  EXPECT_EQ(0x19, w.mode());
}

}  // namespace
