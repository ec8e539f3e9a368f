#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/core/fixture.h"

namespace {

std::vector<uint32_t> deliveredNumbers() {
  std::vector<uint32_t> numbers;
  for (const KeyEvent& e : inputArray) {
    EXPECT_EQ(numberedEvent(static_cast<uint32_t>(e.time)).vkCode, e.vkCode);
    EXPECT_EQ(numberedEvent(static_cast<uint32_t>(e.time)).scanCode, e.scanCode);
    EXPECT_EQ(numberedEvent(static_cast<uint32_t>(e.time)).keyUp, e.keyUp);
    numbers.push_back(static_cast<uint32_t>(e.time));
  }
  return numbers;
}

std::vector<uint32_t> numbersFrom(uint32_t first, uint32_t count) {
  std::vector<uint32_t> numbers;
  for (uint32_t i = 0; i < count; ++i) numbers.push_back(first + i);
  return numbers;
}

struct PendingCase {
  const char* label;
  uint32_t start;   // both counters before the pushes
  uint32_t pushed;  // events pushed between two drains
  uint32_t firstKept;
};

// More than 16 waiting: the older ones were overwritten and the newest 16 are
// taken; up to 16, every one arrives.
const PendingCase pendingCases[] = {
    {"none", 0, 0, 0},
    {"three", 0, 3, 0},
    {"fifteen", 0, 15, 0},
    {"sixteen", 0, 16, 0},
    {"seventeen", 0, 17, 1},
    {"twenty", 0, 20, 4},
    {"a hundred", 0, 100, 84},
    {"across the 2^32 wrap", 0xFFFFFFF8u, 12, 0},
    {"overflow across the wrap", 0xFFFFFFF0u, 40, 24},
};

TEST(KeyQueue, DrainTakesWhatIsWaiting) {
  for (const PendingCase& c : pendingCases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue(c.start);
    for (uint32_t i = 0; i < c.pushed; ++i) pushKeyEvent(numberedEvent(i));
    drainKeyEventRing();
    const uint32_t kept = c.pushed - c.firstKept;
    EXPECT_EQ(numbersFrom(c.firstKept, kept), deliveredNumbers());
    EXPECT_EQ(c.start + c.pushed, ringReadCount.load());
    drainKeyEventRing();  // nothing more
    EXPECT_EQ(kept, inputArray.size());
  }
}

TEST(KeyQueue, SuccessiveDrainsAppendInOrder) {
  resetKeyQueue(0xFFFFFFFEu);
  for (uint32_t i = 0; i < 3; ++i) pushKeyEvent(numberedEvent(i));
  drainKeyEventRing();
  for (uint32_t i = 3; i < 5; ++i) pushKeyEvent(numberedEvent(i));
  drainKeyEventRing();
  EXPECT_EQ(numbersFrom(0, 5), deliveredNumbers());
  EXPECT_EQ(3u, ringWriteCount.load());
}

TEST(KeyQueue, FieldsKeepTheirFullRange) {
  resetKeyQueue();
  pushKeyEvent(KeyEvent{0xFFFFFFFF, 0xE01D, 1, 0xFFFFFFFF});
  drainKeyEventRing();
  ASSERT_EQ(1u, inputArray.size());
  EXPECT_EQ(0xFFFFFFFF, inputArray[0].vkCode);
  EXPECT_EQ(0xE01D, inputArray[0].scanCode);
  EXPECT_EQ(1, inputArray[0].keyUp);
  EXPECT_EQ(0xFFFFFFFF, inputArray[0].time);
}

TEST(KeyQueue, CapacityGrowsByHalf) {
  resetKeyQueue();
  std::vector<size_t> capacities;
  for (uint32_t i = 0; i < 10; ++i) {
    pushKeyEvent(numberedEvent(i));
    drainKeyEventRing();
    capacities.push_back(inputArray.capacity());
  }
  EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4, 6, 6, 9, 9, 9, 13}), capacities);
}

// The script's erase keeps the other records in order and the array's
// capacity, so that the events after it need no allocation.
using KeyQueueErase = ScriptTest;

TEST_F(KeyQueueErase, KeepsOrderAndCapacity) {
  const struct {
    const char* call;
    std::vector<uint32_t> left;
  } cases[] = {
      {"tolv_inputArray_erase(0)", {1, 2, 3, 4}},
      {"tolv_inputArray_erase(1)", {0, 2, 3, 4}},
      {"tolv_inputArray_erase(4)", {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    resetKeyQueue();
    for (uint32_t i = 0; i < 5; ++i) pushKeyEvent(numberedEvent(i));
    drainKeyEventRing();
    const size_t capacity = inputArray.capacity();
    EXPECT_EQ("", run(c.call));
    EXPECT_EQ(c.left, deliveredNumbers());
    EXPECT_EQ(capacity, inputArray.capacity());
  }
}

// A writer and a reader at once, events pushed while drains run: whatever
// arrives is whole and in order, and a reader that keeps up loses nothing.
TEST(KeyQueue, ConcurrentWriterAndReader) {
  resetKeyQueue();
  constexpr uint32_t total = 200000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t i = 0; i < total; ++i) {
      // Never more than 16 ahead of the reader: no loss is allowed.
      while (ringWriteCount.load() - ringReadCount.load() >= keyEventRingSize) letTheOtherSideRun();
      pushKeyEvent(numberedEvent(i));
    }
    done = true;
  });
  while (!done.load()) drainKeyEventRing();
  writer.join();
  drainKeyEventRing();
  EXPECT_EQ(numbersFrom(0, total), deliveredNumbers());
}

}  // namespace
