#include "tests/win/desktop.h"

#include <condition_variable>
#include <cstdio>

extern "C" {
#include <lauxlib.h>
}

#include "capture/hook.h"
#include "script/host.h"
#include "tests/core/snippet.h"

// The test program holds the hook procedure, as tolvane.exe does.
void installTestHook() { installKeyboardHook(GetModuleHandleW(NULL)); }

namespace {

const wchar_t windowClass[] = L"TolvaneTestWindow";
const UINT runMessage = WM_APP + 1;  // posted to the thread: run a function

struct Job {
  const std::function<void()>* f;
  HANDLE done;
};

void registerWindowClass(WNDPROC proc) {
  static std::once_flag once;
  std::call_once(once, [proc] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = windowClass;
    RegisterClassExW(&wc);
  });
}

}  // namespace

DesktopThread* DesktopThread::observing_ = nullptr;

DesktopThread::DesktopThread(int x, int y) {
  registerWindowClass(windowProc);
  std::mutex m;
  std::condition_variable ready;
  bool started = false;
  thread_ = std::thread([&, x, y] {
    // The thread's message queue exists before anyone posts to it.
    MSG msg;
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE);
    threadId_ = GetCurrentThreadId();
    window_ = CreateWindowExW(0, windowClass, L"Tolvane test window", WS_POPUP | WS_BORDER | WS_VISIBLE, x, y, 300,
                              200, NULL, NULL, GetModuleHandleW(NULL), this);
    {
      std::lock_guard<std::mutex> lock(m);
      started = true;
    }
    ready.notify_one();
    pump();
  });
  std::unique_lock<std::mutex> lock(m);
  ready.wait(lock, [&] { return started; });
}

void DesktopThread::pump() {
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    if (msg.hwnd == NULL && msg.message == runMessage) {
      Job* job = reinterpret_cast<Job*>(msg.lParam);
      (*job->f)();
      SetEvent(job->done);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

DesktopThread::~DesktopThread() {
  run([this] {
    if (observer_) UnhookWindowsHookEx(observer_);
    observer_ = NULL;
    if (observing_ == this) observing_ = nullptr;
    DestroyWindow(window_);
    PostQuitMessage(0);
  });
  thread_.join();
}

void DesktopThread::run(const std::function<void()>& f) {
  Job job{&f, CreateEventW(NULL, TRUE, FALSE, NULL)};
  PostThreadMessageW(threadId_, runMessage, 0, reinterpret_cast<LPARAM>(&job));
  WaitForSingleObject(job.done, INFINITE);
  CloseHandle(job.done);
}

void DesktopThread::focus() {
  run([this] {
    SetForegroundWindow(window_);
    SetFocus(window_);
    RECT r;
    GetWindowRect(window_, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
  pumpUntil([this] { return GetForegroundWindow() == window_; }, 2000);
}

void DesktopThread::installObserver() {
  run([this] {
    observing_ = this;
    observer_ = SetWindowsHookExW(WH_KEYBOARD_LL, observerProc, GetModuleHandleW(NULL), 0);
  });
}

void DesktopThread::removeObserver() {
  run([this] {
    if (observer_) UnhookWindowsHookEx(observer_);
    observer_ = NULL;
    observing_ = nullptr;
  });
}

LRESULT CALLBACK DesktopThread::observerProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode >= 0 && observing_) {
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    std::lock_guard<std::mutex> lock(observing_->mutex_);
    observing_->hooked_.push_back({wParam, k->vkCode, k->scanCode, k->flags, k->dwExtraInfo});
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

LRESULT CALLBACK DesktopThread::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  DesktopThread* self = reinterpret_cast<DesktopThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
      case WM_CHAR: {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->received_.push_back({message, wParam, lParam});
        // No default handling: F10 and Alt must not open a menu loop.
        return 0;
      }
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<HookedKey> DesktopThread::hooked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hooked_;
}

std::vector<WindowKey> DesktopThread::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<WindowKey> DesktopThread::receivedKeys() const {
  std::vector<WindowKey> keys;
  for (const WindowKey& k : received())
    if (k.isKey()) keys.push_back(k);
  return keys;
}

void DesktopThread::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  hooked_.clear();
  received_.clear();
}

ScriptState::ScriptState() : L(newScriptState()) {}
ScriptState::~ScriptState() { lua_close(L); }

std::string ScriptState::run(const std::string& chunk) { return runSnippet(L, chunk); }

std::vector<KeyEvent> drainedEvents() {
  drainKeyEventRing();
  return inputArray;
}

static std::string hex(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
  return b;
}

std::string describe(const HookedKey& k) {
  return "hooked msg " + hex(k.message) + " vk " + hex(k.vkCode) + " scan " + hex(k.scanCode) + " flags " +
         hex(k.flags) + " extra " + hex(k.extraInfo);
}

std::string describe(const WindowKey& k) {
  return "window msg " + hex(k.message) + " wParam " + hex(k.wParam) + " scan " + hex(k.scanCode()) +
         (k.extended() ? " extended" : "");
}

std::string describe(const KeyEvent& e) {
  return "event vk " + hex(static_cast<uint64_t>(e.vkCode)) + " scan " + hex(static_cast<uint64_t>(e.scanCode)) +
         (e.keyUp ? " up" : " down") + " time " + std::to_string(e.time);
}
