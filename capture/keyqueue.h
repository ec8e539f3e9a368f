#ifndef TOLVANE_KEYQUEUE_H
#define TOLVANE_KEYQUEUE_H

// The key event queue: a 16-slot ring written by the keyboard hook on the main
// thread and drained by the script thread into inputArray, which the script
// reads. One writer, one reader, no lock.

#include <atomic>
#include <cstdint>
#include <vector>

constexpr int32_t noCharacter = -1;

struct KeyEvent {
  int64_t vkCode;
  int64_t scanCode;  // 0xE000 or-ed in for an extended key; 0 for a character
  int32_t keyUp;     // 1 for a release, 0 for a press
  int64_t time;      // multimedia timer, ms
  // The UTF-16 unit of a character that another program sent as such
  // (VK_PACKET), else noCharacter.
  int32_t character = noCharacter;
};

// A ring slot: relaxed atomics, so that a copy racing with a rewrite (only
// after the writer has lapped the reader) is detected, not undefined.
struct KeyEventSlot {
  std::atomic<uint32_t> vkCode;
  std::atomic<uint32_t> scanCode;
  std::atomic<uint32_t> keyUp;
  std::atomic<uint32_t> time;
  std::atomic<uint32_t> character;
};

constexpr uint32_t keyEventRingSize = 16;

extern KeyEventSlot keyEventRing[keyEventRingSize];
extern std::atomic<uint32_t> ringWriteCount;  // events written; main thread writes
extern std::atomic<uint32_t> ringWriteBegun;  // events begun; main thread writes
extern std::atomic<uint32_t> ringReadCount;   // slots taken; script thread writes
// Script thread only. Never destroyed: the process may end while the script
// thread is still using it.
extern std::vector<KeyEvent>& inputArray;
// Raised by the script thread while it waits for input; read by every push.
extern std::atomic<bool> inputWaiterWaiting;

// Raised to stop the running script (a reload), lowered before the next one
// runs. A wait for input ends at once while it is raised.
extern std::atomic<bool> scriptStopRequested;

// Main thread: the hook, and whatever else gives the script an event.
void pushKeyEvent(KeyEvent event);
// Script thread.
void drainKeyEventRing();
// Drains the ring; while inputArray is empty, waits for a push or until
// limit milliseconds have passed (platformWaitForever: no limit), then drains
// again. Says whether inputArray holds an event.
bool waitForInputEvent(uint32_t limit);

#endif
