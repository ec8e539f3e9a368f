#include "tests/support/wait.h"

#include <algorithm>

namespace {

constexpr DWORD pollMs = 5;  // how often done() is asked when no message comes

void pumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  pumpMessages();
  while (!done()) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) return done();
    MsgWaitForMultipleObjects(0, NULL, FALSE, std::min(timeoutMs - spent, pollMs), QS_ALLINPUT);
    pumpMessages();
  }
  return true;
}

void settle(DWORD milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}
