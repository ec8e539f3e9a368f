// IME control against the real system, in one process: Wine has no IME of its own
// that opens, so each test window's default IME window (which belongs to the
// window's thread) is subclassed to answer WM_IME_CONTROL from a stored open
// status and to record the requests. The script functions are called from
// this thread, as from the script thread: another thread than the window's.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "tests/win/desktop.h"

#include <atomic>

#include <imm.h>

namespace {

constexpr WPARAM getOpenStatus = 5;  // IMC_GETOPENSTATUS
constexpr WPARAM setOpenStatus = 6;  // IMC_SETOPENSTATUS

struct Request {
  WPARAM request;
  LPARAM lParam;
  DWORD thread;  // the thread that handled it
};

// A test window whose IME window answers from `status`.
class ImeWindow {
 public:
  DesktopThread desk;
  HWND ime = NULL;
  explicit ImeWindow(int x) : desk(x, 100) {
    desk.run([this] {
      ime = ImmGetDefaultIMEWnd(desk.window());
      if (!ime) return;
      SetPropW(ime, property, this);
      original_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(ime, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ImeWindow::proc)));
    });
  }
  ~ImeWindow() {
    desk.run([this] {
      if (!ime) return;
      SetWindowLongPtrW(ime, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
      RemovePropW(ime, property);
    });
  }
  void setStatus(LRESULT s) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = s;
  }
  LRESULT status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }
  // The window's thread stops answering: its next WM_IME_CONTROL takes this
  // long, as a hung application's would.
  void hangFor(DWORD milliseconds) { hangMs_.store(milliseconds); }

 private:
  static constexpr const wchar_t* property = L"TolvaneTestImeWindow";
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ImeWindow* self = static_cast<ImeWindow*>(GetPropW(hwnd, property));
    if (message == WM_IME_CONTROL && self) {
      if (const DWORD hang = self->hangMs_.exchange(0)) Sleep(hang);
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->requests_.push_back({wParam, lParam, GetCurrentThreadId()});
      if (wParam == getOpenStatus) return self->status_;
      if (wParam == setOpenStatus) {
        self->status_ = lParam;
        return 0;
      }
      return 0;
    }
    return CallWindowProcW(self ? self->original_ : DefWindowProcW, hwnd, message, wParam, lParam);
  }
  WNDPROC original_ = NULL;
  mutable std::mutex mutex_;
  LRESULT status_ = 0;
  std::vector<Request> requests_;
  std::atomic<DWORD> hangMs_{0};
};

struct ImeCase {
  const char* chunk;
  LRESULT statusBefore;
  const char* results;
  std::vector<Request> requests;  // thread not compared here
  LRESULT statusAfter;
};

// Each request reaches the IME window and its answer comes back. How the
// calls read their arguments and the answer is the core's tests' matter.
const ImeCase imeCases[] = {
    {"return tolv_isImeEnabled()", 0, "false", {{getOpenStatus, 0, 0}}, 0},
    {"return tolv_isImeEnabled()", 1, "true", {{getOpenStatus, 0, 0}}, 1},
    {"tolv_enableIme()", 0, "", {{setOpenStatus, 1, 0}}, 1},
    {"tolv_disableIme()", 1, "", {{setOpenStatus, 0, 0}}, 0},
    {"tolv_enableIme() return tolv_isImeEnabled()", 0, "true",
     {{setOpenStatus, 1, 0}, {getOpenStatus, 0, 0}}, 1},
    {"tolv_disableIme() return tolv_isImeEnabled()", 1, "false",
     {{setOpenStatus, 0, 0}, {getOpenStatus, 0, 0}}, 0},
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
    const std::vector<Request> got = w.requests();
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

  const std::vector<Request> toA = a.requests(), toB = b.requests();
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
