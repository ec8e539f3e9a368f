// No wake-up is lost between the hook's push and the script thread's wait:
// the writer pushes one event at a time and waits for the reader, which
// waits without a limit, to take it. A lost wake-up leaves the reader asleep
// with an event in the ring; the writer then gives up after a second. A flood
// would hide the fault, as the next event wakes the reader again.
//
// The system's side is real: an auto-reset event made of a mutex and a
// condition variable, and a clock in milliseconds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "capture/keyqueue.h"
#include "platform/platform.h"

namespace {

std::mutex eventMutex;
std::condition_variable eventChanged;
bool eventSignalled = false;
const auto clockStart = std::chrono::steady_clock::now();

std::atomic<uint32_t> eventsTaken{0};
std::atomic<bool> stopping{false};  // the writer has given up
std::atomic<bool> readerDone{false};

uint32_t roundCount() {
  const char* text = std::getenv("TOLVANE_WAKEUP_ROUNDS");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 100000;
}

void readEvents(uint32_t total) {
  for (uint32_t n = 0; n < total && !stopping.load(); ++n) {
    while (!waitForInputEvent(platformWaitForever)) {
    }
    inputArray.clear();
    eventsTaken.store(n + 1, std::memory_order_release);
  }
  readerDone.store(true);
}

}  // namespace

uint32_t platformTime() {
  const auto elapsed = std::chrono::steady_clock::now() - clockStart;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void platformWaitForInput(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(eventMutex);
  const auto signalled = [] { return eventSignalled; };
  if (milliseconds == platformWaitForever)
    eventChanged.wait(lock, signalled);
  else
    eventChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled);
  eventSignalled = false;  // auto-reset
}

void platformWakeInputWaiter() {
  std::lock_guard<std::mutex> lock(eventMutex);
  eventSignalled = true;
  eventChanged.notify_one();
}

void platformSleep(uint32_t) {}
void platformShowFailure(const char16_t*) {}
bool platformSendKeyInput(const KeyInput&, uintptr_t) { return true; }
bool platformSendMouseInput(const MouseInput&, uintptr_t) { return true; }
ScreenArea platformVirtualScreen() { return ScreenArea{0, 0, 1, 1}; }
bool platformPointerPosition(int32_t&, int32_t&) { return false; }
bool platformImeRequest(uint32_t, intptr_t, intptr_t&) { return false; }
uint16_t platformVirtualKeyOfScanCode(uint8_t) { return 0; }
bool platformNumLockOn() { return false; }

TEST(WakeUp, NoneIsLostForIsolatedEvents) {
  const uint32_t total = roundCount();
  std::thread reader(readEvents, total);
  uint32_t lostAt = total;
  for (uint32_t n = 0; n < total && lostAt == total; ++n) {
    pushKeyEvent(KeyEvent{n & 0xFF, 0, 0, n});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (eventsTaken.load(std::memory_order_acquire) != n + 1) {
      if (std::chrono::steady_clock::now() > giveUp) {
        lostAt = n;
        break;
      }
      std::this_thread::yield();
    }
  }
  if (lostAt != total) {  // wakes the reader until it sees that the test is over
    stopping.store(true);
    while (!readerDone.load()) {
      pushKeyEvent(KeyEvent{0, 0, 0, 0});
      platformWakeInputWaiter();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  reader.join();
  EXPECT_EQ(total, lostAt) << "the reader slept through event " << lostAt;
}
