#ifndef TOLVANE_TESTS_DESKTOP_H
#define TOLVANE_TESTS_DESKTOP_H

// The test bench's side of the real desktop, under Wine: a thread that pumps
// messages and owns a test window that records the keyboard messages it
// receives, an observer low-level hook of the test's own that records what the
// system hands the hooks, synthetic input from this process, from a helper
// process and from xdotool (XTEST, as a physical keyboard), and Lua snippets
// run through the program's own script state.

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
  UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR
  WPARAM wParam;  // virtual-key code, or the UTF-16 code unit of WM_CHAR
  LPARAM lParam;
  UINT scanCode() const { return (lParam >> 16) & 0xFF; }
  bool extended() const { return (lParam >> 24) & 1; }
  bool up() const { return message == WM_KEYUP || message == WM_SYSKEYUP; }
  bool isKey() const { return message != WM_CHAR; }
};

// Polls cond every few milliseconds until it holds or timeoutMs has passed;
// says whether it held. Never called on a thread that owns windows or hooks.
bool waitUntil(const std::function<bool()>& cond, DWORD timeoutMs = 3000);

// Lets events already under way arrive, for checks that something did not.
void settle(DWORD milliseconds = 150);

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
  std::vector<WindowKey> received() const;  // key messages and WM_CHAR
  std::vector<WindowKey> receivedKeys() const;  // without WM_CHAR
  void clear();  // forgets what was hooked and received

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

// One keyboard INPUT through SendInput from this thread; returns its result.
UINT sendKey(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo = 0);

// Runs a Unix shell command line (no double quotes in it) and waits until it
// has ended; returns its exit status, or -1 when it did not end in time.
int runUnix(const std::string& command, DWORD timeoutMs = 10000);
// Runs xdotool with these arguments; returns its exit status.
int xdotool(const std::string& arguments);

// The folder of this test executable, with a trailing backslash.
std::wstring exeFolder();
// A fresh, empty folder of the test's own under the temporary folder.
std::wstring freshFolder(const std::wstring& name);
// Writes text into a file, bytes as they are.
void writeFile(const std::wstring& path, const std::string& text);
// The whole of a file; empty when it cannot be read.
std::string readFile(const std::wstring& path);
// The Windows path of a Unix path (Wine's Z: drive).
std::wstring windowsPath(const std::string& unixPath);

// A process started from a command line; terminated when this is destroyed.
class ChildProcess {
 public:
  ChildProcess(const std::wstring& commandLine, const std::wstring& folder = L"");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool started() const { return info_.hProcess != NULL; }
  bool wait(DWORD timeoutMs);  // true when the process ended in time
  DWORD exitCode() const;
 private:
  PROCESS_INFORMATION info_ = {};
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

// Empties the key event queue: ring, counters and inputArray.
void resetKeyQueue();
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
