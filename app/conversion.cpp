#include "app/conversion.h"

#include <wtsapi32.h>

#include "app/app.h"
#include "app/tray.h"
#include "app/window.h"
#include "capture/hook.h"
#include "capture/own_injection.h"
#include "platform/platform.h"
#include "synthesis/held_keys.h"
#include "synthesis/send_gate.h"

static bool resumeAtUnlock = false;

void pauseConversion() {
  closeScriptSends();
  removeKeyboardHook();
  releaseHeldKeys(sendMarkedKeyInput);
}

void resumeConversion() {
  installKeyboardHook(appInstance);
  openScriptSends();
}

void startSessionWatch() {
  if (!platformWatchSessionChanges(reinterpret_cast<uintptr_t>(mainWindow)))
    SetTimer(mainWindow, SESSION_RETRY_TIMER, sessionRetryPeriod, NULL);
}

void retrySessionWatch() {
  if (platformWatchSessionChanges(reinterpret_cast<uintptr_t>(mainWindow)))
    KillTimer(mainWindow, SESSION_RETRY_TIMER);
}

void stopSessionWatch() {
  KillTimer(mainWindow, SESSION_RETRY_TIMER);
  platformUnwatchSessionChanges(reinterpret_cast<uintptr_t>(mainWindow));
}

static void onSessionLock() {
  resumeAtUnlock = resumeAtUnlock || conversionActive;
  pauseConversion();
  updateTrayIcon();
}

// With conversion active (no lock notice came first, as when the program
// started in a locked session), the script stops sending while its keys go
// up, and goes on after.
static void onSessionUnlock() {
  closeScriptSends();
  releaseHeldKeys(sendMarkedKeyInput);
  if (resumeAtUnlock) {
    resumeAtUnlock = false;
    resumeConversion();
    updateTrayIcon();
  } else if (conversionActive) {
    openScriptSends();
  }
}

void onSessionChange(WPARAM change) {
  if (change == WTS_SESSION_LOCK) onSessionLock();
  if (change == WTS_SESSION_UNLOCK) onSessionUnlock();
}

// Long enough for any SendInput that the system's other hooks do not hold.
constexpr DWORD processEndLimit = 2000;  // ms

static void serveMessagesFor(DWORD limit) {
  const DWORD began = GetTickCount();
  for (DWORD waited = 0; waited < limit; waited = GetTickCount() - began) {
    MsgWaitForMultipleObjects(0, NULL, FALSE, limit - waited, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

void endProcess(int code) {
  if (!handOverProcessEnd(code)) serveMessagesFor(processEndLimit);
  ExitProcess(static_cast<UINT>(code));
}
