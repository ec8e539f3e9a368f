#ifndef TOLVANE_PLATFORM_DOUBLE_H
#define TOLVANE_PLATFORM_DOUBLE_H

// Recording doubles of the system services, for the core's unit tests: a
// virtual clock that sleeps advance, and a record of every failure box, key
// input and IME request.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct SentKey {
  KeyInput input;
  uintptr_t extraInfo;
  bool sendingInputRaised;  // the flag as the system would have seen it
  bool passingInputRaised;  // the passer thread's count of sends unseen above 0
};

struct SentMouse {
  MouseInput input;
  uintptr_t extraInfo;
  bool sendingInputRaised;
};

struct ImeRequest {
  uint32_t request;
  intptr_t lParam;
};

extern uint32_t doubleClock;
extern std::vector<uint32_t> doubleSleeps;
extern std::vector<std::u16string> doubleFailures;
extern std::vector<size_t> doubleKeysSentBeforeFailure;  // doubleSentKeys.size() at each failure box
extern std::vector<SentKey> doubleSentKeys;
extern std::vector<SentMouse> doubleSentMice;  // the mouse inputs, apart from the keys
extern ScreenArea doubleScreen;
extern int32_t doublePointerX,
    doublePointerY;  // the pointer's place: off the screen unless a test moves it                // the virtual
                     // screen: 1000 by 500 from (-200, 0) unless a test moves it
extern bool doubleSendRefused;  // the system refuses every input, and none is recorded
extern bool doubleNumLockOn;
// Runs inside each key input, before it is recorded, in the part of the main
// thread acting while the script thread is inside SendInput.
extern std::function<void()> doubleDuringSend;
// platformEndProcess throws this: the process would end there.
struct DoubleProcessEnd {
  int code;
};
// The system's scan-code mapping: 0x100 or-ed with the scan code, a virtual
// key no keyboard has, so that a test can tell where a wVk came from.
constexpr uint16_t doubleVirtualKeyOfScanCode(uint8_t scanCode) { return 0x100 | scanCode; }
extern std::vector<ImeRequest> doubleImeRequests;
extern intptr_t doubleImeAnswer;           // what the IME window answers
extern std::vector<uint32_t> doubleWaits;  // the limit of each wait for input
extern uint32_t doubleWakeUps;             // calls of platformWakeInputWaiter
// Runs inside each wait for input, in the part of the hook and of time: it
// may push events and move doubleClock. Without it a wait lasts its whole
// limit, and one without a limit is a fault of the test (logic_error).
extern std::function<void()> doubleDuringWait;
// Runs inside each sleep, after the clock has moved.
extern std::function<void()> doubleDuringSleep;

// The foreground watch: the callback it was given (the system's notices come
// through it), the window and process it finds in front at its start, and
// the windows whose names can be known.
struct DoubleWindow {
  uintptr_t window;
  uint32_t processId;
  std::string program;
  std::string windowClass;
};
extern void (*doubleForegroundChange)(uintptr_t window, uint32_t processId);
extern uintptr_t doubleForegroundWindow;
extern uint32_t doubleForegroundProcess;
extern std::vector<DoubleWindow> doubleWindows;
extern uint32_t doubleNameLookups;  // calls of platformWindowNames
// Whether an IME window answers platformImeRequest (with doubleImeAnswer);
// its requests join doubleImeRequests.
extern bool doubleImeAnswers;

void resetPlatformDouble();

#endif
