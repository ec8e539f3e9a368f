#ifndef TOLVANE_PASSER_H
#define TOLVANE_PASSER_H

// The key events that pass to the system on the main thread's behalf, in
// their order: a busy script's waiting keys (capture/key_routes.h), and the
// user's events that would pass while those are still under way, so that
// none overtakes them. The main thread hands them over; the passer thread
// sends them, unchanged, as the program's own (capture/own_injection.h),
// and nothing it sends is a key the program holds.
//
// A thread of its own sends them because SendInput returns only after every
// low-level hook of the desktop has run for each event, the main thread's
// own among them: the main thread, which runs that hook, must not wait
// inside it. The handover is a ring of one writer, the main thread, and one
// reader, the passer thread, with no lock.

#include <cstdint>

#include "capture/keyqueue.h"

constexpr uint32_t passerQueueSize = 64;

// Main thread: room left in the handover.
uint32_t passerRoom();
// Main thread: whether events handed over are not all sent yet.
bool passerBehind();
// Main thread: hands count events over, in order; false, none handed, when
// there is no room for them all.
bool handOverToPasser(const KeyEvent* events, uint32_t count);

// Passer thread: sends every event handed over, oldest first.
void sendHandedOverEvents();

// The input that sends a key event on unchanged: a key by its virtual key,
// scan code and extended flag, a character by its unit.
void sendPassedEvent(const KeyEvent& event);

#endif
