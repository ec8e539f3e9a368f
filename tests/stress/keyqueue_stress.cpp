// The key event queue between two real threads, for millions of events: the
// writer types in bursts, the reader drains at a random pace and now and then
// falls far behind. Whatever arrives must be whole and in order, the ring's
// accounting must add up, and no event may be lost while no more than 16 were
// waiting. The number of events comes from TOLVANE_STRESS_EVENTS.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "tests/core/fixture.h"

namespace {

// Each field is its own function of the event's number, so that a record
// mixing two writes of one slot (numbers 16 apart or more) shows.
KeyEvent stressEvent(uint32_t n) {
  return KeyEvent{n, n ^ 0x5A5A5A5Au, static_cast<int32_t>((n >> 4) & 1), n * 2654435761u};
}

bool sameEvent(const KeyEvent& a, const KeyEvent& b) {
  return a.vkCode == b.vkCode && a.scanCode == b.scanCode && a.keyUp == b.keyUp && a.time == b.time;
}

uint32_t stressEventCount() {
  const char* text = std::getenv("TOLVANE_STRESS_EVENTS");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1000000;
}

// A busy pause of about `rounds` loads of a shared counter.
void spin(uint32_t rounds) {
  for (uint32_t i = 0; i < rounds; ++i) (void)ringWriteCount.load(std::memory_order_relaxed);
}

// Bursts of 1 to 48 events. Before three bursts in four the writer waits for
// the ring to be empty, as a typist pauses; before the others it runs on and
// may lap the reader. Only the test's writer looks at the read count.
void writeEvents(uint32_t total, uint32_t seed) {
  std::mt19937 random(seed);
  uint32_t n = 0;
  while (n < total) {
    const uint32_t burst = std::min<uint32_t>(total - n, 1 + random() % 48);
    if (random() % 4 != 0) {
      while (ringReadCount.load(std::memory_order_acquire) != ringWriteCount.load(std::memory_order_relaxed))
        letTheOtherSideRun();
    }
    for (uint32_t i = 0; i < burst; ++i) pushKeyEvent(stressEvent(n++));
  }
}

// What the reader saw, and the first fault of each kind in words.
struct ReaderTally {
  uint64_t drains = 0, delivered = 0, lost = 0, lossyDrains = 0, fullDrains = 0;
  uint64_t torn = 0, disordered = 0, lostWhileFew = 0;
  std::string firstFault;
  int64_t last = -1;  // number of the last delivered event
};

void fault(ReaderTally& tally, uint64_t& counter, const std::string& text) {
  if (tally.firstFault.empty()) tally.firstFault = text;
  ++counter;
}

// One drain and its checks. Events numbered below r0 were taken by earlier
// drains; this one may deliver only numbers from r0 to r1 - 1, each after the
// last. If no write past r0 + 15 had begun by the drain's end, at most 16
// were ever waiting or being written, and the drain must deliver every slot.
void drainAndCheck(ReaderTally& tally, uint32_t start) {
  const uint32_t r0 = ringReadCount.load(std::memory_order_relaxed) - start;
  drainKeyEventRing();
  const uint32_t r1 = ringReadCount.load(std::memory_order_relaxed) - start;
  const uint32_t begun = ringWriteBegun.load(std::memory_order_relaxed) - start;
  for (const KeyEvent& e : inputArray) {
    const uint32_t n = static_cast<uint32_t>(e.vkCode);
    if (!sameEvent(e, stressEvent(n))) fault(tally, tally.torn, "torn record " + std::to_string(n));
    if (static_cast<int64_t>(n) <= tally.last || n < r0 || n >= r1)
      fault(tally, tally.disordered,
            "event " + std::to_string(n) + " after " + std::to_string(tally.last) + " in slots " +
                std::to_string(r0) + " to " + std::to_string(r1));
    tally.last = n;
  }
  const uint64_t lost = (r1 - r0) - inputArray.size();
  if (lost != 0 && begun - r0 <= keyEventRingSize)
    fault(tally, tally.lostWhileFew,
          std::to_string(lost) + " lost from " + std::to_string(r0) + " with writes begun to " +
              std::to_string(begun));
  ++tally.drains;
  tally.delivered += inputArray.size();
  tally.lost += lost;
  tally.lossyDrains += lost != 0;
  tally.fullDrains += lost == 0 && r1 - r0 == keyEventRingSize;
  inputArray.clear();  // as a script that erases what it has read
}

// Mostly a short busy pause between drains; now and then a long one, or a
// sleep, in which a writer that does not wait laps the reader.
void pace(std::mt19937& random) {
  const uint32_t dice = random() % 1024;
  if (dice == 0)
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
  else if (dice < 32)
    spin(random() % 4096);
  else
    spin(random() % 64);
}

TEST(KeyQueueStress, WholeInOrderAndAccountedFor) {
  const uint32_t total = stressEventCount();
  const uint32_t start = 0u - total / 2;  // the counters wrap half way through
  const uint32_t seed = std::random_device()();
  std::printf("events %u, seed %u\n", total, seed);
  resetKeyQueue(start);

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    writeEvents(total, seed);
    writing.store(false, std::memory_order_release);
  });
  std::mt19937 random(seed + 1);
  ReaderTally tally;
  while (writing.load(std::memory_order_acquire)) {
    pace(random);
    drainAndCheck(tally, start);
  }
  writer.join();
  drainAndCheck(tally, start);

  std::printf("written %u, delivered %llu, lost %llu; drains %llu, %llu with losses, %llu of 16 whole\n", total,
              static_cast<unsigned long long>(tally.delivered), static_cast<unsigned long long>(tally.lost),
              static_cast<unsigned long long>(tally.drains), static_cast<unsigned long long>(tally.lossyDrains),
              static_cast<unsigned long long>(tally.fullDrains));
  EXPECT_EQ("", tally.firstFault);
  EXPECT_EQ(0u, tally.torn);
  EXPECT_EQ(0u, tally.disordered);
  EXPECT_EQ(0u, tally.lostWhileFew);
  EXPECT_EQ(uint64_t{total}, tally.delivered + tally.lost);
  EXPECT_EQ(start + total, ringReadCount.load());
  EXPECT_EQ(int64_t{total} - 1, tally.last);  // the newest always arrive
  // The run must have seen both sides of the ring's limit.
  EXPECT_LT(0u, tally.lossyDrains);
  EXPECT_LT(0u, tally.fullDrains);
}

// The ring's two takers at once: the script thread drains at its pace while
// the main thread, between its pushes, takes every waiting event now and then,
// as a busy script's pass does. The writer never runs more than 16 ahead, so
// each event must reach exactly one of them, whole, and each in order.
TEST(KeyQueueStress, TwoTakersNeitherLoseNorDoubleAnEvent) {
  const uint32_t total = stressEventCount() / 4;
  const uint32_t start = 0u - total / 2;
  const uint32_t seed = std::random_device()();
  std::printf("events %u, seed %u\n", total, seed);
  resetKeyQueue(start);

  std::vector<uint8_t> drained(total), taken(total);
  uint64_t takes = 0, emptyTakes = 0, torn = 0, disordered = 0;
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    std::mt19937 random(seed);
    int64_t last = -1;
    KeyEvent batch[keyEventRingSize];
    auto take = [&] {
      uint32_t first = 0;
      const uint32_t count = takeWaitingEvents(batch, first);
      ++takes;
      if (count == 0) ++emptyTakes;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = static_cast<uint32_t>(batch[i].vkCode);
        if (n >= total || !sameEvent(batch[i], stressEvent(n)) || n != first + i - start) {
          ++torn;
          continue;
        }
        if (static_cast<int64_t>(n) <= last) ++disordered;
        last = n;
        ++taken[n];
      }
    };
    for (uint32_t n = 0; n < total; ++n) {
      while (ringWriteCount.load(std::memory_order_relaxed) - ringReadCount.load(std::memory_order_acquire) >=
             keyEventRingSize)
        letTheOtherSideRun();
      pushKeyEvent(stressEvent(n));
      if (random() % 8 == 0) take();
    }
    take();
    writing.store(false, std::memory_order_release);
  });
  std::mt19937 random(seed + 1);
  int64_t last = -1;
  auto drain = [&] {
    drainKeyEventRing();
    for (const KeyEvent& e : inputArray) {
      const uint32_t n = static_cast<uint32_t>(e.vkCode);
      if (n >= total || !sameEvent(e, stressEvent(n))) {
        ++torn;
        continue;
      }
      if (static_cast<int64_t>(n) <= last) ++disordered;
      last = n;
      ++drained[n];
    }
    inputArray.clear();
  };
  while (writing.load(std::memory_order_acquire)) {
    pace(random);
    drain();
  }
  writer.join();
  drain();

  uint64_t toScript = 0, toPass = 0, missing = 0, doubled = 0;
  for (uint32_t n = 0; n < total; ++n) {
    toScript += drained[n];
    toPass += taken[n];
    if (drained[n] + taken[n] == 0) ++missing;
    if (drained[n] + taken[n] > 1) ++doubled;
  }
  std::printf("to the script %llu, taken by the main thread %llu in %llu takes (%llu found none)\n",
              static_cast<unsigned long long>(toScript), static_cast<unsigned long long>(toPass),
              static_cast<unsigned long long>(takes), static_cast<unsigned long long>(emptyTakes));
  EXPECT_EQ(0u, torn);
  EXPECT_EQ(0u, disordered);
  EXPECT_EQ(0u, missing);
  EXPECT_EQ(0u, doubled);
  EXPECT_EQ(start + total, ringReadCount.load());
  // Both takers must have had a share, and some takes must have lost a race.
  EXPECT_LT(0u, toScript);
  EXPECT_LT(0u, toPass);
}

}  // namespace
