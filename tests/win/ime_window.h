#ifndef TOLVANE_TESTS_IME_WINDOW_H
#define TOLVANE_TESTS_IME_WINDOW_H

// A test window whose default IME window answers for an IME. Wine has no IME
// of its own that opens, so the IME window (which belongs to the window's
// thread) is subclassed: it answers WM_IME_CONTROL from a stored open status
// and conversion mode, and records each request with the thread that handled
// it.

#include <atomic>
#include <mutex>
#include <vector>

#include "tests/win/desktop.h"

#include <imm.h>  // after windows.h

constexpr WPARAM getConversionMode = 1;  // IMC_GETCONVERSIONMODE
constexpr WPARAM setConversionMode = 2;  // IMC_SETCONVERSIONMODE
constexpr WPARAM getOpenStatus = 5;      // IMC_GETOPENSTATUS
constexpr WPARAM setOpenStatus = 6;      // IMC_SETOPENSTATUS

struct ImeRequestSeen {
  WPARAM request;
  LPARAM lParam;
  DWORD thread;  // the thread that handled it
};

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
  ImeWindow(const ImeWindow&) = delete;
  ImeWindow& operator=(const ImeWindow&) = delete;

  void setStatus(LRESULT s) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = s;
  }
  LRESULT status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  void setMode(LRESULT m) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = m;
  }
  LRESULT mode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
  }
  std::vector<ImeRequestSeen> requests() const {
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

  LRESULT answer(WPARAM request, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({request, lParam, GetCurrentThreadId()});
    if (request == getOpenStatus) return status_;
    if (request == setOpenStatus) status_ = lParam;
    if (request == getConversionMode) return mode_;
    if (request == setConversionMode) mode_ = lParam;
    return 0;
  }

  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ImeWindow* self = static_cast<ImeWindow*>(GetPropW(hwnd, property));
    if (message == WM_IME_CONTROL && self) {
      if (const DWORD hang = self->hangMs_.exchange(0)) Sleep(hang);
      return self->answer(wParam, lParam);
    }
    return CallWindowProcW(self ? self->original_ : DefWindowProcW, hwnd, message, wParam, lParam);
  }

  WNDPROC original_ = NULL;
  mutable std::mutex mutex_;
  LRESULT status_ = 0;
  LRESULT mode_ = 0;
  std::vector<ImeRequestSeen> requests_;
  std::atomic<DWORD> hangMs_{0};
};

#endif
