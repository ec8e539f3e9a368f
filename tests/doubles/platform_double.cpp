#include "tests/doubles/platform_double.h"

#include <stdexcept>

#include "capture/own_injection.h"

uint32_t doubleClock = 0;
std::vector<uint32_t> doubleSleeps;
std::vector<std::u16string> doubleFailures;
std::vector<size_t> doubleKeysSentBeforeFailure;
std::vector<SentKey> doubleSentKeys;
std::vector<SentMouse> doubleSentMice;
ScreenArea doubleScreen{-200, 0, 1000, 500};
int32_t doublePointerX = -10000, doublePointerY = -10000;
std::vector<ImeRequest> doubleImeRequests;
intptr_t doubleImeAnswer = 0;
std::vector<uint32_t> doubleWaits;
uint32_t doubleWakeUps = 0;
std::function<void()> doubleDuringWait;
std::function<void()> doubleDuringSleep;
std::function<void()> doubleDuringSend;
void (*doubleForegroundChange)(uintptr_t, uint32_t) = nullptr;
uintptr_t doubleForegroundWindow = 0;
uint32_t doubleForegroundProcess = 0;
std::vector<DoubleWindow> doubleWindows;
uint32_t doubleNameLookups = 0;
bool doubleImeAnswers = true;

void resetPlatformDouble() {
  doubleClock = 0;
  doubleSleeps.clear();
  doubleFailures.clear();
  doubleKeysSentBeforeFailure.clear();
  doubleSentKeys.clear();
  doubleSentMice.clear();
  doubleScreen = ScreenArea{-200, 0, 1000, 500};
  doublePointerX = doublePointerY = -10000;
  doubleImeRequests.clear();
  doubleImeAnswer = 0;
  doubleWaits.clear();
  doubleWakeUps = 0;
  doubleSendRefused = false;
  doubleNumLockOn = false;
  doubleDuringWait = nullptr;
  doubleDuringSleep = nullptr;
  doubleDuringSend = nullptr;
  doubleForegroundChange = nullptr;
  doubleForegroundWindow = 0;
  doubleForegroundProcess = 0;
  doubleWindows.clear();
  doubleNameLookups = 0;
  doubleImeAnswers = true;
}

uint32_t platformTime() { return doubleClock; }

void platformSleep(uint32_t milliseconds) {
  doubleSleeps.push_back(milliseconds);
  doubleClock += milliseconds;
  if (doubleDuringSleep) doubleDuringSleep();
}

void platformShowFailure(const char16_t* text) {
  doubleFailures.emplace_back(text);
  doubleKeysSentBeforeFailure.push_back(doubleSentKeys.size());
}

bool doubleSendRefused = false;
bool doubleNumLockOn = false;

uint16_t platformVirtualKeyOfScanCode(uint8_t scanCode) { return doubleVirtualKeyOfScanCode(scanCode); }
bool platformNumLockOn() { return doubleNumLockOn; }

void platformEndProcess(int code) { throw DoubleProcessEnd{code}; }

bool platformSendKeyInput(const KeyInput& input, uintptr_t extraInfo) {
  if (doubleDuringSend) {
    const std::function<void()> during = std::move(doubleDuringSend);  // once, and not for its own sends
    doubleDuringSend = nullptr;
    during();
  }
  if (doubleSendRefused) return false;
  doubleSentKeys.push_back({input, extraInfo, sendingInput.load(), passesUnseen.load() > 0});
  return true;
}

bool platformSendMouseInput(const MouseInput& input, uintptr_t extraInfo) {
  if (doubleDuringSend) {
    const std::function<void()> during = std::move(doubleDuringSend);
    doubleDuringSend = nullptr;
    during();
  }
  if (doubleSendRefused) return false;
  doubleSentMice.push_back({input, extraInfo, sendingInput.load()});
  return true;
}

ScreenArea platformVirtualScreen() { return doubleScreen; }

bool platformPointerPosition(int32_t& x, int32_t& y) {
  x = doublePointerX;
  y = doublePointerY;
  return true;
}

void platformWaitForInput(uint32_t milliseconds) {
  doubleWaits.push_back(milliseconds);
  if (doubleDuringWait)
    doubleDuringWait();
  else if (milliseconds == platformWaitForever)
    throw std::logic_error("a wait without a limit, and nothing comes");
  else
    doubleClock += milliseconds;
}

void platformWakeInputWaiter() { ++doubleWakeUps; }

void platformKeyGateOpened() {}

bool platformImeRequest(uint32_t request, intptr_t lParam, intptr_t& answer) {
  doubleImeRequests.push_back({request, lParam});
  if (doubleImeAnswers) answer = doubleImeAnswer;
  return doubleImeAnswers;
}

void platformWatchForeground(void (*onChange)(uintptr_t, uint32_t)) {
  doubleForegroundChange = onChange;
  onChange(doubleForegroundWindow, doubleForegroundProcess);
}

// Names longer than the buffers are a fault of the test.
bool platformWindowNames(uintptr_t window, uint32_t processId, ForegroundNames& names) {
  ++doubleNameLookups;
  for (const DoubleWindow& w : doubleWindows) {
    if (w.window != window || w.processId != processId) continue;
    if (w.program.size() > foregroundNameSize || w.windowClass.size() > foregroundNameSize)
      throw std::logic_error("a name longer than the buffer");
    names.programLength = static_cast<uint32_t>(w.program.size());
    names.classLength = static_cast<uint32_t>(w.windowClass.size());
    w.program.copy(names.program, w.program.size());
    w.windowClass.copy(names.windowClass, w.windowClass.size());
    return true;
  }
  return false;
}
