#include <gtest/gtest.h>

#include "tests/core/fixture.h"

namespace {

using ApiTest = ScriptTest;

TEST_F(ApiTest, GetTimeReadsTheTimerUnsigned) {
  doubleClock = 0xFFFFFFFF;
  EXPECT_EQ("4294967295", run("return tolv_getTime()"));
  doubleClock = 0;
  EXPECT_EQ("0", run("return tolv_getTime()"));
}

struct SleepCase {
  const char* call;
  std::vector<uint32_t> sleeps;
};

TEST_F(ApiTest, SleepReadsItsArgumentAsAnInteger) {
  const SleepCase cases[] = {
      {"tolv_sleep(0)", {}},          {"tolv_sleep(-5)", {}},
      {"tolv_sleep()", {}},           {"tolv_sleep(nil)", {}},
      {"tolv_sleep('abc')", {}},      {"tolv_sleep(0.9)", {}},
      {"tolv_sleep(1.9)", {1}},       {"tolv_sleep('20')", {20}},
      {"tolv_sleep(2^32 + 5)", {5}},  {"tolv_sleep(math.huge)", {}},
      {"tolv_sleep(7, 100)", {7}},
  };
  for (const SleepCase& c : cases) {
    SCOPED_TRACE(c.call);
    doubleSleeps.clear();
    EXPECT_EQ("", run(std::string("return ") + c.call));
    EXPECT_EQ(c.sleeps, doubleSleeps);
  }
}

TEST_F(ApiTest, SizeDrainsTheRing) {
  EXPECT_EQ("0", run("return tolv_inputArray_size()"));
  pushKeyEvent(KeyEvent{0x41, 0x1E, 0, 10});
  pushKeyEvent(KeyEvent{0x41, 0x1E, 1, 20});
  EXPECT_EQ("2", run("return tolv_inputArray_size()"));
  EXPECT_EQ("2", run("return tolv_inputArray_size()"));
}

TEST_F(ApiTest, AtGivesTheFourFieldsByZeroBasedIndex) {
  pushKeyEvent(KeyEvent{0x41, 0x1E, 0, 10});
  pushKeyEvent(KeyEvent{0xA3, 0xE01D, 1, 4294967295});
  const std::pair<const char*, const char*> cases[] = {
      {"tolv_inputArray_at()", "65 30 false 10"},
      {"tolv_inputArray_at(0)", "65 30 false 10"},
      {"tolv_inputArray_at(0.7)", "65 30 false 10"},
      {"tolv_inputArray_at(nil)", "65 30 false 10"},
      {"tolv_inputArray_at('1')", "163 57373 true 4294967295"},
      {"tolv_inputArray_at(1.99)", "163 57373 true 4294967295"},
  };
  for (const auto& [call, fields] : cases) {
    SCOPED_TRACE(call);
    EXPECT_EQ(fields, run(std::string("return ") + call));
  }
  EXPECT_EQ("boolean number", run("local _, s, up = tolv_inputArray_at(0) return type(up), type(s)"));
  EXPECT_EQ("2", run("return tolv_inputArray_size()"));  // reading leaves the record
}

TEST_F(ApiTest, EraseRemovesOneRecord) {
  for (uint32_t i = 0; i < 4; ++i) pushKeyEvent(numberedEvent(i));
  EXPECT_EQ("", run("return tolv_inputArray_erase(1)"));
  EXPECT_EQ("3 0 2", run("return tolv_inputArray_size(), select(4, tolv_inputArray_at(0)), "
                         "select(4, tolv_inputArray_at(1))"));
  EXPECT_EQ("", run("tolv_inputArray_erase()"));  // index 0
  EXPECT_EQ("2 2", run("return tolv_inputArray_size(), select(4, tolv_inputArray_at(0))"));
}

// The functions that push nothing return no results to the script.
TEST_F(ApiTest, ResultCounts) {
  pushKeyEvent(numberedEvent(0));
  EXPECT_EQ("1 0 1 4 0", run("return select('#', tolv_getTime()), select('#', tolv_sleep(1)), "
                             "select('#', tolv_inputArray_size()), select('#', tolv_inputArray_at(0)), "
                             "select('#', tolv_inputArray_erase(0))"));
}

}  // namespace
