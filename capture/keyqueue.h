#ifndef TOLVANE_KEYQUEUE_H
#define TOLVANE_KEYQUEUE_H

// The key event queue: a 16-slot ring written by the keyboard hook on the main
// thread and drained by the script thread into inputArray, which the script
// reads. One writer and two takers, no lock: the script thread takes events
// one at a time, and the main thread takes every waiting event at once when
// the script is busy (capture/key_routes.h). Each taker claims what it took
// with a compare-exchange of the read count, so that an event goes to one
// of them only.

#include <atomic>
#include <cstdint>
#include <vector>

constexpr int32_t noCharacter = -1;

// What an event of the ring is besides a key: a mouse button (its virtual
// key VK_LBUTTON to VK_XBUTTON2, 1 to 6, scan code 0) or a turn of a wheel
// (virtual key 0), with the pointer's position when it happened.
enum : int32_t { notMouse = 0, mouseButton = 1, mouseWheel = 2, mouseHWheel = 3 };
constexpr int32_t noPosition = INT32_MIN;  // a button release made up by the program, not the mouse's

// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1 and VK_XBUTTON2; 3 is
// VK_CANCEL, a key.
constexpr bool isMouseButtonKey(int64_t vkCode) {
  return vkCode == 0x01 || vkCode == 0x02 || vkCode == 0x04 || vkCode == 0x05 || vkCode == 0x06;
}

struct KeyEvent {
  int64_t vkCode;
  int64_t scanCode;  // 0xE000 or-ed in for an extended key; 0 for a character
  int32_t keyUp;     // 1 for a release, 0 for a press
  int64_t time;      // multimedia timer, ms
  // The UTF-16 unit of a character that another program sent as such
  // (VK_PACKET), else noCharacter.
  int32_t character = noCharacter;
  int32_t mouse = notMouse;
  int32_t x = noPosition;  // screen pixels, mouse events only
  int32_t y = noPosition;
  int32_t delta = 0;  // a wheel's turn, WHEEL_DELTA (120) a notch: up or right positive
};

// A ring slot: relaxed atomics, so that a copy racing with a rewrite (only
// after the writer has lapped the reader) is detected, not undefined.
struct KeyEventSlot {
  std::atomic<uint32_t> vkCode;
  std::atomic<uint32_t> scanCode;
  std::atomic<uint32_t> keyUp;
  std::atomic<uint32_t> time;
  std::atomic<uint32_t> character;
  std::atomic<uint32_t> mouse;
  std::atomic<uint32_t> x;
  std::atomic<uint32_t> y;
  std::atomic<uint32_t> delta;
};

constexpr uint32_t keyEventRingSize = 16;

extern KeyEventSlot keyEventRing[keyEventRingSize];
extern std::atomic<uint32_t> ringWriteCount;  // events written; main thread writes
extern std::atomic<uint32_t> ringWriteBegun;  // events begun; main thread writes
extern std::atomic<uint32_t> ringReadCount;   // slots taken; both takers write, by compare-exchange
// Raised by the script thread at each drain, taken or not: whether it asked.
extern std::atomic<uint32_t> ringDrainCount;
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
// Main thread, the writer's: copies every waiting event, oldest first, into
// taken (room for keyEventRingSize) and claims them all at once; none when
// the script took one meanwhile, which it then has. first is the position
// (the write count) of the first one taken. Returns how many were taken.
uint32_t takeWaitingEvents(KeyEvent* taken, uint32_t& first);
// Drains the ring; while inputArray is empty, waits for a push or until
// limit milliseconds have passed (platformWaitForever: no limit), then drains
// again. Says whether inputArray holds an event.
bool waitForInputEvent(uint32_t limit);

#endif
