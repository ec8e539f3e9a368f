#ifndef TOLVANE_TESTS_DESKTOP_H
#define TOLVANE_TESTS_DESKTOP_H

// The test bench's side of the real desktop, under Wine: a thread that pumps
// messages and owns a test window that records the keyboard messages it
// receives, an observer low-level hook of the test's own that records what the
// system hands the hooks, and Lua snippets run through the program's own
// script state. Input, waits and Unix commands come from tests/support.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "capture/keyqueue.h"
#include "tests/support/input.h"
#include "tests/support/key_queue.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"

// installKeyboardHook with the test program's own module.
void installTestHook();

// One event as a low-level keyboard hook sees it.
struct HookedKey {
  WPARAM message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP
  DWORD vkCode;
  DWORD scanCode;
  DWORD flags;  // LLKHF_*
  ULONG_PTR extraInfo;
  bool injected() const { return flags & LLKHF_INJECTED; }
  bool extended() const { return flags & LLKHF_EXTENDED; }
  bool up() const { return flags & LLKHF_UP; }
};

// One keyboard message as the test window receives it.
struct WindowKey {
  UINT message;   // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR
  WPARAM wParam;  // virtual-key code, or the UTF-16 code unit of WM_CHAR
  LPARAM lParam;
  UINT scanCode() const { return (lParam >> 16) & 0xFF; }
  bool extended() const { return (lParam >> 24) & 1; }
  bool up() const { return message == WM_KEYUP || message == WM_SYSKEYUP; }
  bool isKey() const { return message != WM_CHAR; }
};

// A thread that pumps messages and owns one visible test window at a fixed
// place. The program's hook and the observer are installed on it, so that the
// system calls them there. Everything it records is read from other threads.
class DesktopThread {
 public:
  explicit DesktopThread(int x = 100, int y = 100);
  ~DesktopThread();  // removes the observer, destroys the window, ends the thread
  DesktopThread(const DesktopThread&) = delete;
  DesktopThread& operator=(const DesktopThread&) = delete;

  // Runs f on the thread and returns when it has run.
  void run(const std::function<void()>& f);

  // Makes the window the foreground window and puts the pointer on it, so
  // that XTEST keys reach it (no window manager: X's focus follows the pointer).
  void focus();

  // The observer hook: installed after the program's hook it runs first and
  // sees every event; installed before, it sees only the events that pass.
  void installObserver();
  void removeObserver();

  std::vector<HookedKey> hooked() const;
  std::vector<WindowKey> received() const;      // key messages and WM_CHAR
  std::vector<WindowKey> receivedKeys() const;  // without WM_CHAR
  void clear();                                 // forgets what was hooked and received

  HWND window() const { return window_; }
  DWORD threadId() const { return threadId_; }

 private:
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK observerProc(int, WPARAM, LPARAM);
  void pump();

  std::thread thread_;
  DWORD threadId_ = 0;
  HWND window_ = NULL;
  HHOOK observer_ = NULL;
  mutable std::mutex mutex_;
  std::vector<HookedKey> hooked_;
  std::vector<WindowKey> received_;
  static DesktopThread* observing_;
};

// The program's script state with its eleven functions, for snippets run on
// the calling thread in the script thread's place.
class ScriptState {
 public:
  ScriptState();
  ~ScriptState();
  // Runs a chunk; renders its results as text (numbers with %.14g, booleans
  // as true/false, other types by name), separated by spaces.
  std::string run(const std::string& chunk);
  lua_State* L;
};

// Drains the ring and returns a copy of inputArray.
std::vector<KeyEvent> drainedEvents();

std::string describe(const HookedKey& k);
std::string describe(const WindowKey& k);
std::string describe(const KeyEvent& e);
template <typename T>
std::string describe(const std::vector<T>& items) {
  std::string out;
  for (const T& item : items) out += "\n  " + describe(item);
  return out;
}

#endif
