#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capture/foreground.h"
#include "tests/core/fixture.h"

namespace {

// A watch over the doubles' windows, started with a given window in front;
// the system's notices come through the callback it gave the platform.
class ForegroundTest : public ScriptTest {
 protected:
  void watch(uintptr_t window, uint32_t processId) {
    doubleForegroundWindow = window;
    doubleForegroundProcess = processId;
    startForegroundWatch();
  }
  void notice(uintptr_t window, uint32_t processId) {
    ASSERT_NE(nullptr, doubleForegroundChange);
    doubleForegroundChange(window, processId);
  }
  std::string answer() { return run("return tolv_getForegroundApp()"); }
};

TEST_F(ForegroundTest, StartTakesTheWindowInFront) {
  doubleWindows = {{0x10, 7, "notepad.exe", "Notepad"}};
  watch(0x10, 7);
  EXPECT_EQ("notepad.exe Notepad", answer());
  EXPECT_EQ(1u, doubleNameLookups);
  EXPECT_EQ("string string", run("return type(select(1, tolv_getForegroundApp())), "
                                 "type(select(2, tolv_getForegroundApp()))"));
}

TEST_F(ForegroundTest, NoWindowInFrontIsNilNil) {
  doubleWindows = {{0x10, 7, "notepad.exe", "Notepad"}};
  watch(0, 0);
  EXPECT_EQ("nil nil", answer());
  EXPECT_EQ("2", run("return select('#', tolv_getForegroundApp())"));
  EXPECT_EQ(0u, doubleNameLookups);  // nothing to look up
}

// Each notice in turn, and what the script reads after it. Reading asks the
// system nothing; a notice of the window already in front looks nothing up.
struct NoticeCase {
  const char* what;
  uintptr_t window;
  uint32_t processId;
  const char* answer;
  uint32_t lookups;  // so far
};

TEST_F(ForegroundTest, EachNoticeReplacesTheAnswer) {
  doubleWindows = {
      {0x10, 7, "notepad.exe", "Notepad"},
      {0x20, 9, "WindowsTerminal.exe", "CASCADIA_HOSTING_WINDOW_CLASS"},
      {0x10, 11, "mstsc.exe", "TscShellContainerClass"},  // 0x10 given again, to another process
      {0x30, 12, "エディタ.exe", "クラス:名"},
  };
  watch(0x10, 7);
  const NoticeCase notices[] = {
      {"another window", 0x20, 9, "WindowsTerminal.exe CASCADIA_HOSTING_WINDOW_CLASS", 2},
      {"the same again", 0x20, 9, "WindowsTerminal.exe CASCADIA_HOSTING_WINDOW_CLASS", 2},
      {"back to the first", 0x10, 7, "notepad.exe Notepad", 3},
      {"its handle, another process", 0x10, 11, "mstsc.exe TscShellContainerClass", 4},
      {"names not known", 0x40, 13, "nil nil", 5},
      {"the unknown one again", 0x40, 13, "nil nil", 5},
      {"UTF-8 names", 0x30, 12, "エディタ.exe クラス:名", 6},
      {"no window", 0, 0, "nil nil", 6},
      {"the last known one again", 0x30, 12, "エディタ.exe クラス:名", 7},
  };
  for (const NoticeCase& c : notices) {
    SCOPED_TRACE(c.what);
    notice(c.window, c.processId);
    EXPECT_EQ(c.answer, answer());
    EXPECT_EQ(c.answer, run("return tolv_getForegroundApp(1, 'x', {})"));  // arguments ignored
    EXPECT_EQ(c.lookups, doubleNameLookups);
  }
  EXPECT_TRUE(doubleImeRequests.empty());
  EXPECT_TRUE(doubleSentKeys.empty());
}

// A new start forgets the window it had: the same one is looked up again.
TEST_F(ForegroundTest, StartingAgainLooksUpAfresh) {
  doubleWindows = {{0x10, 7, "notepad.exe", "Notepad"}};
  watch(0x10, 7);
  doubleWindows = {{0x10, 7, "notepad.exe", "Edit"}};
  watch(0x10, 7);
  EXPECT_EQ("notepad.exe Edit", answer());
  EXPECT_EQ(2u, doubleNameLookups);
}

// Names of every length up to the buffers' whole size come back byte for
// byte, however they fall on the words they are packed into.
TEST_F(ForegroundTest, NamesOfEveryLengthComeBackWhole) {
  watch(0, 0);
  const size_t lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 255, foregroundNameSize - 1, foregroundNameSize};
  uintptr_t window = 0x100;
  for (size_t programLength : lengths) {
    for (size_t classLength : lengths) {
      std::string program, windowClass;
      for (size_t i = 0; i < programLength; ++i) program += static_cast<char>('a' + (i * 7 + programLength) % 26);
      for (size_t i = 0; i < classLength; ++i) windowClass += static_cast<char>('A' + (i * 5 + classLength) % 26);
      doubleWindows = {{++window, 1, program, windowClass}};
      notice(window, 1);
      ForegroundNames names;
      ASSERT_TRUE(readForegroundApp(names));
      EXPECT_EQ(program, std::string(names.program, names.programLength));
      EXPECT_EQ(windowClass, std::string(names.windowClass, names.classLength));
    }
  }
}

// The script thread reads while the main thread publishes: every read is one
// answer whole, never parts of two: the longest names, the short ones or none.
TEST_F(ForegroundTest, ReadsDuringNoticesSeeWholeAnswers) {
  const std::string longProgram(foregroundNameSize, 'p'), longClass(foregroundNameSize, 'c');
  doubleWindows = {{1, 1, longProgram, longClass}, {2, 2, "b.exe", "B"}};
  watch(1, 1);
  std::atomic<bool> done{false};
  std::thread mainThread([&] {
    const uintptr_t turns[] = {1, 2, 0};
    for (int i = 0; i < 100000; ++i) doubleForegroundChange(turns[i % 3], static_cast<uint32_t>(turns[i % 3]));
    doubleForegroundChange(2, 2);
    done = true;
  });
  size_t reads = 0, longOnes = 0, shortOnes = 0, unknown = 0, torn = 0;
  ForegroundNames names;
  while (!done || reads == 0) {
    ++reads;
    if (!readForegroundApp(names)) {
      ++unknown;
      continue;
    }
    const std::string program(names.program, names.programLength),
        windowClass(names.windowClass, names.classLength);
    if (program == longProgram && windowClass == longClass)
      ++longOnes;
    else if (program == "b.exe" && windowClass == "B")
      ++shortOnes;
    else
      ++torn;
  }
  mainThread.join();
  EXPECT_EQ(0u, torn);
  EXPECT_EQ(reads, longOnes + shortOnes + unknown);
  EXPECT_EQ("b.exe B", answer());  // the last notice: window 2
}

}  // namespace
