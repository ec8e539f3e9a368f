#include <gtest/gtest.h>

#include <vector>

#include "script/held_back.h"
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
      {"tolv_sleep(0)", {}},         {"tolv_sleep(-5)", {}},      {"tolv_sleep()", {}},
      {"tolv_sleep(nil)", {}},       {"tolv_sleep('abc')", {}},   {"tolv_sleep(0.9)", {}},
      {"tolv_sleep(1.9)", {1}},      {"tolv_sleep('20')", {20}},  {"tolv_sleep(2^32 + 5)", {5}},
      {"tolv_sleep(math.huge)", {}}, {"tolv_sleep(7, 100)", {7}},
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

// A key's fifth value is nil; a character's is its UTF-16 unit, with scan
// code 0.
TEST_F(ApiTest, AtGivesTheFieldsByZeroBasedIndex) {
  pushKeyEvent(KeyEvent{0x41, 0x1E, 0, 10});
  pushKeyEvent(KeyEvent{0xA3, 0xE01D, 1, 4294967295});
  pushKeyEvent(KeyEvent{0xE7, 0, 1, 12, 0xE9});
  pushKeyEvent(KeyEvent{0xE7, 0, 0, 13, 0});
  const std::pair<const char*, const char*> cases[] = {
      {"tolv_inputArray_at()", "65 30 false 10 nil"},
      {"tolv_inputArray_at(0)", "65 30 false 10 nil"},
      {"tolv_inputArray_at(0.7)", "65 30 false 10 nil"},
      {"tolv_inputArray_at(nil)", "65 30 false 10 nil"},
      {"tolv_inputArray_at('1')", "163 57373 true 4294967295 nil"},
      {"tolv_inputArray_at(1.99)", "163 57373 true 4294967295 nil"},
      {"tolv_inputArray_at(2)", "231 0 true 12 233"},
      {"tolv_inputArray_at(3)", "231 0 false 13 0"},
      {"select('#', tolv_inputArray_at(0))", "5"},
  };
  for (const auto& [call, fields] : cases) {
    SCOPED_TRACE(call);
    EXPECT_EQ(fields, run(std::string("return ") + call));
  }
  EXPECT_EQ("boolean number", run("local _, s, up = tolv_inputArray_at(0) return type(up), type(s)"));
  EXPECT_EQ("4", run("return tolv_inputArray_size()"));  // reading leaves the record
}

TEST_F(ApiTest, EraseRemovesOneRecord) {
  for (uint32_t i = 0; i < 4; ++i) pushKeyEvent(numberedEvent(i));
  EXPECT_EQ("", run("return tolv_inputArray_erase(1)"));
  EXPECT_EQ("3 0 2", run("return tolv_inputArray_size(), (select(4, tolv_inputArray_at(0))), "
                         "(select(4, tolv_inputArray_at(1)))"));
  EXPECT_EQ("", run("tolv_inputArray_erase()"));  // index 0
  EXPECT_EQ("2 2", run("return tolv_inputArray_size(), (select(4, tolv_inputArray_at(0)))"));
}

struct WaitCase {
  const char* call;
  std::vector<uint32_t> waits;  // the limit of each wait the script thread began
  const char* result;
  bool keyComes = false;  // the hook pushes a key during the wait
};

// Nothing comes: a wait lasts its limit, read as tolv_sleep reads its argument;
// without one it would last for ever, so the double's hook brings a key.
TEST_F(ApiTest, WaitInputReadsItsLimitAsSleepDoes) {
  const WaitCase cases[] = {
      {"tolv_waitInput(50)", {50}, "false"},
      {"tolv_waitInput('20')", {20}, "false"},
      {"tolv_waitInput(1.9)", {1}, "false"},
      {"tolv_waitInput(2^32 + 5)", {5}, "false"},
      {"tolv_waitInput(0)", {}, "false"},
      {"tolv_waitInput(-5)", {}, "false"},
      {"tolv_waitInput(0.9)", {}, "false"},
      {"tolv_waitInput(false)", {}, "false"},
      {"tolv_waitInput('abc')", {}, "false"},
      {"tolv_waitInput(math.huge)", {}, "false"},
      {"tolv_waitInput(2^32)", {}, "false"},
      {"tolv_waitInput()", {0xFFFFFFFF}, "true", true},
      {"tolv_waitInput(nil)", {0xFFFFFFFF}, "true", true},
      {"tolv_waitInput(nil, 5)", {0xFFFFFFFF}, "true", true},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.call);
    resetKeyQueue();
    resetPlatformDouble();
    if (c.keyComes) doubleDuringWait = [] { pushKeyEvent(numberedEvent(1)); };
    EXPECT_EQ(c.result, run(std::string("return ") + c.call));
    EXPECT_EQ(c.waits, doubleWaits);
  }
}

TEST_F(ApiTest, WaitInputReturnsAtOnceWhenAnEventWaits) {
  pushKeyEvent(numberedEvent(0));  // in the ring
  EXPECT_EQ("true 1", run("return tolv_waitInput(50), tolv_inputArray_size()"));
  EXPECT_EQ("true 1", run("return tolv_waitInput(50), tolv_inputArray_size()"));  // in the array
  EXPECT_TRUE(doubleWaits.empty());
}

// The hook's push during the wait wakes the waiter, and only then.
TEST_F(ApiTest, WaitInputWakesOnAPush) {
  pushKeyEvent(numberedEvent(0));
  EXPECT_EQ(0u, doubleWakeUps);  // nobody waits: no wake-up
  run("tolv_inputArray_erase(0)");
  doubleDuringWait = [] {
    EXPECT_TRUE(inputWaiterWaiting.load());
    doubleClock += 7;
    pushKeyEvent(numberedEvent(2));
  };
  EXPECT_EQ("true 2 7", run("return tolv_waitInput(60000), select(4, tolv_inputArray_at(0)), tolv_getTime()"));
  EXPECT_EQ(std::vector<uint32_t>{60000}, doubleWaits);
  EXPECT_EQ(1u, doubleWakeUps);
  EXPECT_FALSE(inputWaiterWaiting.load());
}

// A wake-up with nothing new (one left from an event already taken) is
// absorbed: the script thread waits again for what is left of the limit.
TEST_F(ApiTest, WaitInputAbsorbsAStaleWakeUp) {
  doubleDuringWait = [] { doubleClock += doubleWaits.size() == 1 ? 10 : doubleWaits.back(); };
  EXPECT_EQ("false 50", run("return tolv_waitInput(50), tolv_getTime()"));
  EXPECT_EQ((std::vector<uint32_t>{50, 40}), doubleWaits);
}

// The functions that push nothing return no results to the script.
TEST_F(ApiTest, ResultCounts) {
  pushKeyEvent(numberedEvent(0));
  EXPECT_EQ("1 0 1 5 0 1", run("return select('#', tolv_getTime()), select('#', tolv_sleep(1)), "
                               "select('#', tolv_inputArray_size()), select('#', tolv_inputArray_at(0)), "
                               "select('#', tolv_inputArray_erase(0)), select('#', tolv_waitInput(0))"));
}

// Keys pass the script by until it first asks for input: the gate opens at
// its first call of a function that takes input, and of no other.
TEST_F(ApiTest, TheFirstAskForInputOpensTheGate) {
  const std::pair<const char*, bool> cases[] = {
      {"tolv_getTime() tolv_sleep(1) tolv_sendVkCode(65) tolv_isImeEnabled()", false},
      {"tolv_inputArray_size()", true},
      {"tolv_waitInput(0)", true},
      {"tolv_waitInput()", true},
      {"tolv_inputArray_at(0)", true},
      {"tolv_inputArray_erase(0)", true},
  };
  for (const auto& [chunk, opens] : cases) {
    SCOPED_TRACE(chunk);
    resetKeyQueue();
    resetPlatformDouble();
    closeKeyGate();
    pushKeyEvent(numberedEvent(1));
    run(chunk);
    EXPECT_EQ(opens, keyGateOpen());
  }
}

// What the script says it holds back goes, at a stop, to the front of the
// input array, in the order told, ahead of the events still waiting, each as
// it was captured: a button with its place, a wheel's turn with its delta.
// Each telling replaces the last, and values short of a whole event are
// left out.
TEST_F(ApiTest, HeldBackEventsGoFirstAtAStop) {
  const auto mouseEvent = [](int64_t vk, int32_t up, int64_t time, int32_t kind, int32_t x, int32_t y,
                             int32_t delta) { return KeyEvent{vk, 0, up, time, noCharacter, kind, x, y, delta}; };
  const struct {
    const char* label;
    const char* told;
    std::vector<KeyEvent> front;
  } cases[] = {
      {"two keys",
       "tolv_heldBack(0x20, 0x39, false, 100, nil, nil, nil, nil, 0x42, 0x30, false, 110, nil, nil, nil, nil)",
       {{0x20, 0x39, 0, 100}, {0x42, 0x30, 0, 110}}},
      {"the last telling counts",
       "tolv_heldBack(0x20, 0x39, false, 100, nil, nil, nil, nil) tolv_heldBack(0x42, 0x30, true, 120, nil, nil, "
       "nil, nil)",
       {{0x42, 0x30, 1, 120}}},
      {"none", "tolv_heldBack(0x20, 0x39, false, 100, nil, nil, nil, nil) tolv_heldBack()", {}},
      {"a part of an event left out",
       "tolv_heldBack(0x20, 0x39, false, 100, nil, nil, nil, nil, 0x42, 0x30, false, 110)",
       {{0x20, 0x39, 0, 100}}},
      {"a click keeps its place, on a screen left of the main one",
       "tolv_heldBack(0x20, 0x39, false, 100, nil, nil, nil, nil, 0x05, 0, false, 105, 'button', -1280, 300, nil)",
       {{0x20, 0x39, 0, 100}, mouseEvent(0x05, 0, 105, mouseButton, -1280, 300, 0)}},
      {"a release the program made up has no place",
       "tolv_heldBack(0x02, 0, true, 107, 'button', nil, nil, nil)",
       {mouseEvent(0x02, 1, 107, mouseButton, noPosition, noPosition, 0)}},
      {"a wheel's turn keeps its delta",
       "tolv_heldBack(0, 0, false, 108, 'wheel', 5, 6, -240, 0, 0, false, 109, 'hwheel', 7, 8, 120)",
       {mouseEvent(0, 0, 108, mouseWheel, 5, 6, -240), mouseEvent(0, 0, 109, mouseHWheel, 7, 8, 120)}},
      {"a button's kind on a key or a kind unknown is a key's",
       "tolv_heldBack(0x41, 0x1E, false, 110, 'button', 1, 2, nil, 0x01, 0, false, 111, 'click', 3, 4, nil)",
       {{0x41, 0x1E, 0, 110}, {0x01, 0, 0, 111}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    pushKeyEvent(KeyEvent{0x43, 0x2E, 0, 130});
    EXPECT_EQ("", run(c.told));
    drainKeyEventRing();
    handHeldBackOn();
    ASSERT_EQ(c.front.size() + 1, inputArray.size());
    for (size_t i = 0; i < c.front.size(); ++i) {
      SCOPED_TRACE(i);
      const KeyEvent& want = c.front[i];
      const KeyEvent& got = inputArray[i];
      EXPECT_EQ(std::vector<int64_t>(
                    {want.vkCode, want.scanCode, want.keyUp, want.time, want.mouse, want.x, want.y, want.delta}),
                std::vector<int64_t>(
                    {got.vkCode, got.scanCode, got.keyUp, got.time, got.mouse, got.x, got.y, got.delta}));
    }
    EXPECT_EQ(0x43, inputArray.back().vkCode);
    handHeldBackOn();  // handed on once
    EXPECT_EQ(c.front.size() + 1, inputArray.size());
  }
}

// The next script reads a click handed on as any captured one.
TEST_F(ApiTest, AClickHandedOnIsReadWithItsPlace) {
  EXPECT_EQ("", run("tolv_heldBack(0x01, 0, false, 100, 'button', 640, -20, nil)"));
  handHeldBackOn();
  EXPECT_EQ("button 640 -20", run("return tolv_inputArray_mouse(0)"));
}

}  // namespace
