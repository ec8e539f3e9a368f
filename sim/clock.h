#ifndef TOLVANE_SIM_CLOCK_H
#define TOLVANE_SIM_CLOCK_H

// The simulator's virtual clock. Time passes only when the script sleeps or
// when the run makes it jump between calls of main; the timeline's events are
// handed to the key event queue, as the hook would hand them, once the clock
// has reached their time.

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "script/host.h"
#include "sim/keynames.h"
#include "sim/timeline.h"

// Thrown by a sleep that begins after the cut-off: the script stayed in one
// call too long and the run is over.
struct SimRunOver : ScriptInterrupt {};

// The run begins at elapsed 0, the clock reading start. The events due at 0
// are delivered when the script first asks for input, or when the clock
// first moves, whichever comes first: a script that asks at once sees them.
void startVirtualClock(const std::vector<TimelineEvent>& events, uint32_t start);
// The events due now, delivered.
void deliverVirtualEventsDue();
void setSleepCutOff(uint64_t elapsed);

uint64_t virtualElapsed();  // milliseconds since the run began
uint32_t virtualReading();  // what the system's timer would read: start + elapsed, modulo 2^32
bool virtualImeOpen();      // the foreground IME, as the timeline and the script left it
void setVirtualImeOpen(bool open);
uint32_t virtualImeMode();  // its conversion mode, as the timeline and the script left it
void setVirtualImeMode(uint32_t mode);
// The foreground watch: onChange hears of the foreground window now and of
// each app: token as it falls due; the names are those of the window in
// front, the only one known.
void watchVirtualForeground(void (*onChange)(uintptr_t window, uint32_t processId));
bool virtualWindowNames(uintptr_t window, ForegroundNames& names);

// The keyboard's layout: the names in the output, the virtual keys of scan
// codes (the Japanese one until it is set).
void setVirtualKeyboard(const KeyLayout& layout);
const KeyLayout& virtualKeyboard();

// The system timer's period, in microseconds (0: none, every millisecond
// counts): ticks fall at whole multiples of it from the start of the run.
void setVirtualTick(uint64_t microseconds);

// A sleep of the script: the clock advances to the first tick at or after
// the sleep's end, and the events on the way fall due.
void sleepVirtualClock(uint64_t milliseconds);
// A wait for input: the clock moves on to the next event or to the first tick
// at or after the end of the limit, whichever comes first. Without a limit and
// with no event left, the run is over (SimRunOver), as for a sleep past the end.
void waitVirtualClock(uint32_t limit, bool forever);
// A call of main that left the clock where it was, as a script that spins
// sees the timer: 1 ms on, or to the next event when that is sooner.
void stepVirtualClock();

#endif
