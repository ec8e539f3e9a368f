// The simulator's side of the seam: the virtual clock instead of the system's
// timer, and a line on standard output for each key and IME request instead
// of SendInput and WM_IME_CONTROL (none while the checker searches). Failure
// texts go to standard error.

#include <cstdio>
#include <cstdlib>

#include "capture/mouse_input.h"
#include "platform/platform.h"
#include "sim/clock.h"
#include "sim/keynames.h"
#include "sim/output.h"
#include "sim/send_watch.h"
#include "sim/typed_text.h"

uint32_t platformTime() { return virtualReading(); }

void platformSleep(uint32_t milliseconds) { sleepVirtualClock(milliseconds); }

void platformWaitForInput(uint32_t milliseconds) {
  waitVirtualClock(milliseconds, milliseconds == platformWaitForever);
}

void platformWakeInputWaiter() {}  // the waiter is this thread: the clock stood still for the push

void platformKeyGateOpened() { deliverVirtualEventsDue(); }

void platformShowFailure(const char16_t* text) {
  std::fflush(stdout);  // what the script did comes first
  std::fputs((utf8FromUtf16(text) + "\n").c_str(), stderr);
}

// The simulator never closes the script's sends, so nothing ends it here.
void platformEndProcess(int code) {
  std::fflush(stdout);
  std::exit(code);
}

// The simulator's keyboard is its table of key names; NumLock is off.
uint16_t platformVirtualKeyOfScanCode(uint8_t scanCode) {
  const KeyName* key = findKeyByScan(virtualKeyboard(), scanCode);
  return key ? static_cast<uint16_t>(key->vkCode) : 0;
}

bool platformNumLockOn() { return false; }

bool platformSendKeyInput(const KeyInput& input, uintptr_t) {
  if (outputLinesShown()) std::fputs(keyInputLine(virtualReading(), input).c_str(), stdout);
  if (TypedText* text = typedTextRecording()) {
    setTypedImeOpen(*text, virtualImeOpen());
    typeKeyInput(*text, input);
  }
  watchSentInput(input, virtualElapsed());
  return true;
}

// The simulator's screen: one monitor of 1920 by 1080.
ScreenArea platformVirtualScreen() { return ScreenArea{0, 0, 1920, 1080}; }

// The simulator keeps no pointer of its own for the script's sends: a button
// sent with a place always goes there, and its line says where.
bool platformPointerPosition(int32_t&, int32_t&) { return false; }

// A button is watched and typed as the virtual key it stands for; its line
// tells the place it lands at, where it has one.
bool platformSendMouseInput(const MouseInput& input, uintptr_t) {
  const KeyInput button = buttonKeyInput(input);
  if (outputLinesShown())
    std::fputs(mouseInputLine(virtualReading(), input, platformVirtualScreen()).c_str(), stdout);
  if (TypedText* text = typedTextRecording()) typeMouseInput(*text, input);
  if (button.wVk) watchSentInput(button, virtualElapsed());
  return true;
}

// IMC_SETOPENSTATUS opens (1) or closes (0) the IME; the query answers with
// what the timeline and the script last set.
static intptr_t openStatusRequest(uint32_t request, intptr_t lParam) {
  constexpr uint32_t setOpenStatus = 6;
  if (request == setOpenStatus) {
    setVirtualImeOpen(lParam != 0);
    if (TypedText* text = typedTextRecording()) typeImeOpen(*text, lParam != 0);
  }
  const bool open = virtualImeOpen();
  if (outputLinesShown()) std::fputs(imeLine(virtualReading(), request, lParam, open).c_str(), stdout);
  return request == setOpenStatus ? 0 : (open ? 1 : 0);
}

// IMC_SETCONVERSIONMODE (2) sets the mode's low 32 bits and answers 0; the
// query answers with what the timeline and the script last set.
static intptr_t conversionModeRequest(uint32_t request, intptr_t lParam) {
  constexpr uint32_t setConversionMode = 2;
  if (request == setConversionMode) {
    setVirtualImeMode(static_cast<uint32_t>(lParam));
    if (TypedText* text = typedTextRecording()) typeImeMode(*text, static_cast<uint32_t>(lParam));
  }
  if (outputLinesShown()) std::fputs(imeModeLine(virtualReading(), request, virtualImeMode()).c_str(), stdout);
  return request == setConversionMode ? 0 : virtualImeMode();
}

void platformWatchForeground(void (*onChange)(uintptr_t window, uint32_t processId)) {
  watchVirtualForeground(onChange);
}

bool platformWindowNames(uintptr_t window, uint32_t, ForegroundNames& names) {
  return virtualWindowNames(window, names);
}

// The foreground IME always answers: IMC_GETCONVERSIONMODE (1) and
// IMC_SETCONVERSIONMODE (2) are the mode's, the others the open status's.
bool platformImeRequest(uint32_t request, intptr_t lParam, intptr_t& answer) {
  answer = request <= 2 ? conversionModeRequest(request, lParam) : openStatusRequest(request, lParam);
  return true;
}
