// The session's notices, on their own so that the shell's tests can stand in
// for the system's refusal.

#include <windows.h>
#include <wtsapi32.h>

#include "platform/platform.h"

bool platformWatchSessionChanges(uintptr_t window) {
  return WTSRegisterSessionNotification(reinterpret_cast<HWND>(window), NOTIFY_FOR_THIS_SESSION);
}

void platformUnwatchSessionChanges(uintptr_t window) {
  WTSUnRegisterSessionNotification(reinterpret_cast<HWND>(window));
}
