// The script host running out of memory, under a process memory limit that
// CTest sets with prlimit: the interpreter's allocator failing inside main
// ends the script with the main failure's text, the queue failing to grow inputArray
// with the other failure's text. Each case runs in a process of its own.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/core/fixture.h"

namespace {

namespace fs = std::filesystem;

// The address space limit, or 0 when there is none.
rlim_t addressSpaceLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  return limit.rlim_cur == RLIM_INFINITY ? 0 : limit.rlim_cur;
}

class MemoryExhaustion : public ::testing::Test {
 protected:
  fs::path script;
  void SetUp() override {
    // Without a limit these scripts would take the machine's memory.
    ASSERT_NE(0u, addressSpaceLimit()) << "run under prlimit --as";
    resetKeyQueue();
    resetPlatformDouble();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    script = fs::temp_directory_path() / (std::string("tolvane-memory-") + info->name() + ".lua");
  }
  void TearDown() override { fs::remove(script); }
  void writeScript(const std::string& text) { std::ofstream(script, std::ios::binary) << text; }
};

// The table's array part doubles until the allocator cannot give it room.
TEST_F(MemoryExhaustion, InterpreterAllocatorFailingIsAMainFailure) {
  writeScript("local t = {} "
              "function main() for i = #t + 1, #t + 65536 do t[i] = i end tolv_sleep(1) end");
  runScriptHost(script.c_str());
  EXPECT_EQ(std::vector<std::u16string>{failureBoxText(mainFailureText, "not enough memory")}, doubleFailures);
  // main ran many times over before the table could grow no more.
  EXPECT_LT(16u, doubleSleeps.size());
  // The failed script's state is closed: its memory is back for the rest of
  // the program.
  EXPECT_NO_THROW(std::vector<char>(addressSpaceLimit() / 2, 1));
}

// A hook that never stops and a script that never erases: inputArray grows
// until its storage cannot be had, the one allocation on this path. The
// test's hook waits while the ring is full, so that every event arrives.
TEST_F(MemoryExhaustion, InputArrayGrowthFailingIsAnOtherFailure) {
  writeScript("function main() tolv_inputArray_size() end");
  std::atomic<bool> hosting{true};
  std::thread hook([&] {
    for (uint32_t n = 0; hosting.load(std::memory_order_relaxed); ++n) {
      while (n - ringReadCount.load(std::memory_order_acquire) >= keyEventRingSize &&
             hosting.load(std::memory_order_relaxed))
        letTheOtherSideRun();
      pushKeyEvent(numberedEvent(n));
    }
  });
  runScriptHost(script.c_str());
  hosting = false;
  hook.join();
  ASSERT_EQ(1u, doubleFailures.size());
  EXPECT_TRUE(doubleFailures[0].starts_with(std::u16string(otherFailureText) + u"\n\n"))
      << "the box names the fault";
  // The drain failed on a full array holding a good part of the limit.
  EXPECT_EQ(inputArray.capacity(), inputArray.size());
  EXPECT_LT(addressSpaceLimit() / 8, inputArray.size() * sizeof(KeyEvent));
}

}  // namespace
