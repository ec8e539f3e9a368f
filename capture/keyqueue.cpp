#include "capture/keyqueue.h"

#include <algorithm>
#include <stdexcept>

#include "platform/platform.h"

KeyEventSlot keyEventRing[keyEventRingSize];
std::atomic<uint32_t> ringWriteCount{0};
std::atomic<uint32_t> ringWriteBegun{0};
std::atomic<uint32_t> ringReadCount{0};
std::atomic<uint32_t> ringDrainCount{0};
std::vector<KeyEvent>& inputArray = *new std::vector<KeyEvent>;
std::atomic<bool> inputWaiterWaiting{false};
std::atomic<bool> scriptStopRequested{false};

// Most records the array may hold: the limit of the container the script API
// was first written against, or ours where that is smaller.
static const size_t inputArrayLimit = std::min<size_t>((size_t{1} << 59) - 1, inputArray.max_size());

// Called by the hook for every withheld event: constant time, no allocation,
// no wait. ringWriteBegun is raised before the slot is touched, so that a
// reader that copied the slot meanwhile can tell (a seqlock's rule).
//
// The count's store and the waiter's flag are one half of a store-buffer
// pair, the waiter's flag and its reading of the count the other: with both
// sequentially consistent, either the hook sees the flag raised and wakes the
// waiter, or the waiter sees the event before it blocks. Release and acquire
// alone would let both miss. With no waiter the hook pays one load.
void pushKeyEvent(KeyEvent event) {
  const uint32_t n = ringWriteCount.load(std::memory_order_relaxed);
  KeyEventSlot& slot = keyEventRing[n % keyEventRingSize];
  ringWriteBegun.store(n + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);  // begun before any field
  slot.vkCode.store(static_cast<uint32_t>(event.vkCode), std::memory_order_relaxed);
  slot.scanCode.store(static_cast<uint32_t>(event.scanCode), std::memory_order_relaxed);
  slot.keyUp.store(static_cast<uint32_t>(event.keyUp), std::memory_order_relaxed);
  slot.time.store(static_cast<uint32_t>(event.time), std::memory_order_relaxed);
  slot.character.store(static_cast<uint32_t>(event.character), std::memory_order_relaxed);
  slot.mouse.store(static_cast<uint32_t>(event.mouse), std::memory_order_relaxed);
  slot.x.store(static_cast<uint32_t>(event.x), std::memory_order_relaxed);
  slot.y.store(static_cast<uint32_t>(event.y), std::memory_order_relaxed);
  slot.delta.store(static_cast<uint32_t>(event.delta), std::memory_order_relaxed);
  ringWriteCount.store(n + 1, std::memory_order_seq_cst);  // publishes the slot
  if (inputWaiterWaiting.load(std::memory_order_seq_cst)) platformWakeInputWaiter();
}

// Grows by half the capacity, as the script API has always grown the array.
static void appendInputEvent(const KeyEvent& event) {
  const size_t length = inputArray.size();
  if (length == inputArray.capacity()) {
    if (length >= inputArrayLimit) throw std::length_error("inputArray");
    const size_t capacity = inputArray.capacity();
    size_t grown = capacity + capacity / 2;
    if (capacity > inputArrayLimit - capacity / 2) grown = length + 1;
    inputArray.reserve(std::max(length + 1, grown));
  }
  inputArray.push_back(event);
}

static KeyEvent copySlot(const KeyEventSlot& slot) {
  return KeyEvent{slot.vkCode.load(std::memory_order_relaxed),
                  slot.scanCode.load(std::memory_order_relaxed),
                  static_cast<int32_t>(slot.keyUp.load(std::memory_order_relaxed)),
                  slot.time.load(std::memory_order_relaxed),
                  static_cast<int32_t>(slot.character.load(std::memory_order_relaxed)),
                  static_cast<int32_t>(slot.mouse.load(std::memory_order_relaxed)),
                  static_cast<int32_t>(slot.x.load(std::memory_order_relaxed)),
                  static_cast<int32_t>(slot.y.load(std::memory_order_relaxed)),
                  static_cast<int32_t>(slot.delta.load(std::memory_order_relaxed))};
}

// Takes every waiting event, oldest first. The counters are compared whole
// (modulo 2^32): when more than 16 wait, the older ones were overwritten and
// the newest 16 are taken; a slot the writer began to rewrite while it was
// copied is dropped, never delivered torn.
//
// The main thread may take events too (takeWaitingEvents), so the slot is
// copied first and claimed after, by a compare-exchange from the read count
// that was loaded: it succeeds only if the main thread took nothing since,
// and the copy is then this thread's event; when it fails, the main thread
// took this event with every other one that waited, and the loop looks
// again from the count it left. A copy of a slot that the writer reused
// after such a take is thrown away with the failed claim. The read count is
// loaded before the write count: a take moves it up to a write count that
// one loaded earlier could be behind, and a read count ahead of the write
// count would look like a lapped ring and send the count back.
void drainKeyEventRing() {
  ringDrainCount.fetch_add(1, std::memory_order_relaxed);
  for (;;) {
    uint32_t counted = ringReadCount.load(std::memory_order_acquire);
    const uint32_t written = ringWriteCount.load(std::memory_order_acquire);
    if (written == counted) return;
    const uint32_t read = written - counted > keyEventRingSize ? written - keyEventRingSize : counted;
    const KeyEvent event = copySlot(keyEventRing[read % keyEventRingSize]);
    std::atomic_thread_fence(std::memory_order_acquire);  // fields before begun
    const uint32_t begun = ringWriteBegun.load(std::memory_order_relaxed);
    if (!ringReadCount.compare_exchange_strong(counted, read + 1, std::memory_order_acq_rel)) continue;
    if (begun - read <= keyEventRingSize) appendInputEvent(event);
  }
}

// The writer's own thread: no slot changes while it copies. One
// compare-exchange claims the whole span, against the script's claims of
// one event each: either the script took none of it meanwhile and the span
// is this thread's, or the script has what it claimed and the rest waits on
// for it, as the script is taking events again.
uint32_t takeWaitingEvents(KeyEvent* taken, uint32_t& first) {
  const uint32_t written = ringWriteCount.load(std::memory_order_relaxed);
  uint32_t counted = ringReadCount.load(std::memory_order_acquire);
  first = written - counted > keyEventRingSize ? written - keyEventRingSize : counted;
  const uint32_t count = written - first;
  for (uint32_t i = 0; i < count; ++i) taken[i] = copySlot(keyEventRing[(first + i) % keyEventRingSize]);
  if (count == 0 || !ringReadCount.compare_exchange_strong(counted, written, std::memory_order_acq_rel)) return 0;
  return count;
}

static bool ringHasEvents() {
  return ringWriteCount.load(std::memory_order_seq_cst) != ringReadCount.load(std::memory_order_relaxed);
}

// The waiter announces itself, then looks at the ring once more before it
// blocks, so that a push between its drain and its wait is never missed. A
// wake-up for an event already drained (a stale one) costs one more turn of
// the loop, which waits out what is left of the limit.
bool waitForInputEvent(uint32_t limit) {
  drainKeyEventRing();
  const uint32_t began = platformTime();
  while (inputArray.empty()) {
    if (scriptStopRequested.load(std::memory_order_seq_cst)) return false;
    uint32_t left = platformWaitForever;
    if (limit != platformWaitForever) {
      const uint32_t waited = platformTime() - began;
      if (waited >= limit) return false;
      left = limit - waited;
    }
    inputWaiterWaiting.store(true, std::memory_order_seq_cst);
    if (!ringHasEvents()) platformWaitForInput(left);
    inputWaiterWaiting.store(false, std::memory_order_relaxed);
    drainKeyEventRing();
  }
  return true;
}
