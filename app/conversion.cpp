#include "app/conversion.h"

#include <wtsapi32.h>

#include "app/app.h"
#include "app/tray.h"
#include "capture/hook.h"
#include "capture/own_injection.h"
#include "synthesis/held_keys.h"

static bool resumeAtUnlock = false;

void pauseConversion() {
  removeKeyboardHook();
  releaseHeldKeys(sendMarkedKeyInput);
}

void resumeConversion() { installKeyboardHook(appInstance); }

void startSessionWatch() { WTSRegisterSessionNotification(mainWindow, NOTIFY_FOR_THIS_SESSION); }

static void onSessionLock() {
  resumeAtUnlock = resumeAtUnlock || conversionActive;
  pauseConversion();
  updateTrayIcon();
}

static void onSessionUnlock() {
  releaseHeldKeys(sendMarkedKeyInput);  // those the secure desktop refused
  if (!resumeAtUnlock) return;
  resumeAtUnlock = false;
  resumeConversion();
  updateTrayIcon();
}

void onSessionChange(WPARAM change) {
  if (change == WTS_SESSION_LOCK) onSessionLock();
  if (change == WTS_SESSION_UNLOCK) onSessionUnlock();
}
