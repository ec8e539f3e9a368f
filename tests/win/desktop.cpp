#include "tests/win/desktop.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

bool waitUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start > timeoutMs) return cond();
    Sleep(5);
  }
}

void settle(DWORD milliseconds) { Sleep(milliseconds); }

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
    window_ = CreateWindowExW(0, windowClass, L"Tolvane test window", WS_POPUP | WS_BORDER | WS_VISIBLE,
                              x, y, 300, 200, NULL, NULL, GetModuleHandleW(NULL), this);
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
  waitUntil([this] { return GetForegroundWindow() == window_; }, 2000);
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

UINT sendKey(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  input.ki.dwExtraInfo = extraInfo;
  return SendInput(1, &input, sizeof input);
}

// Wine starts a Unix program from CreateProcessW but hands back no handle to
// wait on, so the command itself reports its end in a file.
int runUnix(const std::string& command, DWORD timeoutMs) {
  static unsigned counter = 0;
  const std::string done = "/tmp/tolvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
  const std::string line = "Z:\\bin\\sh -c \"" + command + "; echo $? > " + done + ".part; mv " + done +
                           ".part " + done + "\"";
  std::wstring wide(line.begin(), line.end());
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(NULL, wide.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return -1;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  const std::wstring result = windowsPath(done);
  int status = -1;
  waitUntil([&] {
    FILE* f = _wfopen(result.c_str(), L"r");
    if (!f) return false;
    if (std::fscanf(f, "%d", &status) != 1) status = -1;
    std::fclose(f);
    return true;
  }, timeoutMs);
  DeleteFileW(result.c_str());
  return status;
}

int xdotool(const std::string& arguments) { return runUnix("xdotool " + arguments); }

std::wstring exeFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

std::wstring freshFolder(const std::wstring& name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder.wstring();
}

void writeFile(const std::wstring& path, const std::string& text) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

std::string readFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring windowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:";
  for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

ChildProcess::ChildProcess(const std::wstring& commandLine, const std::wstring& folder) {
  std::wstring line = commandLine;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  if (!CreateProcessW(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, folder.empty() ? NULL : folder.c_str(),
                      &si, &info_))
    info_ = {};
}

ChildProcess::~ChildProcess() {
  if (!info_.hProcess) return;
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
}

bool ChildProcess::wait(DWORD timeoutMs) {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD ChildProcess::exitCode() const {
  DWORD code = STILL_ACTIVE;
  if (info_.hProcess) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

ScriptState::ScriptState() : L(newScriptState()) {}
ScriptState::~ScriptState() { lua_close(L); }

std::string ScriptState::run(const std::string& chunk) { return runSnippet(L, chunk); }

void resetKeyQueue() {
  drainKeyEventRing();
  inputArray.clear();
}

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
