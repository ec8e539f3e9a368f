#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/core/fixture.h"

#ifndef _WIN32
namespace {

std::atomic<bool> pauseAtExit{false};

// Registered before any static object of the program is made, so that it
// runs after all their destructors: the script thread then has time to use
// what they freed, if it still can.
void pauseAfterTheDestructors() {
  if (pauseAtExit.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
__attribute__((constructor(101))) void registerPauseAtExit() { std::atexit(pauseAfterTheDestructors); }

// The process ends while the script thread is at work: that thread is never
// asked to stop. Ending runs the static destructors, and nothing the script
// thread uses may be destroyed under it; under AddressSanitizer a use after
// the destructor shows as a failure report and a non-zero exit code.
void endWhileTheScriptThreadWorks() {
  std::atomic<bool> started{false};
  std::thread([&started] {
    for (uint32_t n = 0;; ++n) {
      pushKeyEvent(numberedEvent(n));
      drainKeyEventRing();
      if (inputArray.size() > 64) inputArray.erase(inputArray.begin(), inputArray.begin() + 32);
      started.store(true);
    }
  }).detach();
  while (!started.load()) std::this_thread::yield();
  pauseAtExit.store(true);
  std::exit(0);
}

TEST(ProcessEnd, LeavesTheInputArrayToTheScriptThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endWhileTheScriptThreadWorks(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
