#include "tests/doubles/platform_double.h"

#include <stdexcept>

#include "capture/own_injection.h"

uint32_t doubleClock = 0;
std::vector<uint32_t> doubleSleeps;
std::vector<std::u16string> doubleFailures;
std::vector<size_t> doubleKeysSentBeforeFailure;
std::vector<SentKey> doubleSentKeys;
std::vector<ImeRequest> doubleImeRequests;
intptr_t doubleImeAnswer = 0;
std::vector<uint32_t> doubleWaits;
uint32_t doubleWakeUps = 0;
std::function<void()> doubleDuringWait;

void resetPlatformDouble() {
  doubleClock = 0;
  doubleSleeps.clear();
  doubleFailures.clear();
  doubleSentKeys.clear();
  doubleImeRequests.clear();
  doubleImeAnswer = 0;
  doubleWaits.clear();
  doubleWakeUps = 0;
  doubleDuringWait = nullptr;
  doubleKeysSentBeforeFailure.clear();
  doubleSendRefused = false;
}

uint32_t platformTime() { return doubleClock; }

void platformSleep(uint32_t milliseconds) {
  doubleSleeps.push_back(milliseconds);
  doubleClock += milliseconds;
}

void platformShowFailure(const char16_t* text) {
  doubleFailures.emplace_back(text);
  doubleKeysSentBeforeFailure.push_back(doubleSentKeys.size());
}

bool doubleSendRefused = false;

bool platformSendKeyInput(const KeyInput& input, uintptr_t extraInfo) {
  if (doubleSendRefused) return false;
  doubleSentKeys.push_back({input, extraInfo, sendingInput.load()});
  return true;
}

intptr_t platformImeControl(uint32_t request, intptr_t lParam) {
  doubleImeRequests.push_back({request, lParam});
  return doubleImeAnswer;
}

void platformWaitForInput(uint32_t milliseconds) {
  doubleWaits.push_back(milliseconds);
  if (doubleDuringWait) doubleDuringWait();
  else if (milliseconds == platformWaitForever) throw std::logic_error("a wait without a limit, and nothing comes");
  else doubleClock += milliseconds;
}

void platformWakeInputWaiter() { ++doubleWakeUps; }
