#ifndef TOLVANE_KEY_ROUTES_H
#define TOLVANE_KEY_ROUTES_H

// Which captured key events wait in the ring for the script and which pass to
// the system unchanged, so that no key is lost when the script cannot take it:
//
// - Until the script first asks for input (tolv_waitInput or a
//   tolv_inputArray_ function), and from its failure on, the gate is closed:
//   every key passes, and the script sees none.
// - A press is queued only while the ring keeps room for the release of
//   every queued press, its own included. One that does not fit passes, and
//   so does every event of that key up to its release. A key that passes
//   reaches the system ahead of the queued ones, which the script sends later.
// - A repeat of a queued press that does not fit is left out: the key stays
//   held for the script, and the keyboard repeats it again.
// - The script is busy when the oldest event waiting in the ring has waited
//   scriptBusyTime (scriptBusyAt). Then the main thread takes every waiting
//   event off the ring at once (passWaitingEvents, when busyPassDue says it
//   is time, with no key needing to come), and they pass to the system, raw
//   and in their order, each once and never seen by the script; only the
//   releases and repeats of keys whose presses the script took already stay
//   for it, in order: they are its keys (Caps Lock held as Ctrl must still
//   let go of Ctrl). From then on, until the script next looks at the ring,
//   a fresh press passes at once, and so does every event of that key up to
//   its release, and so does a fresh mouse button. No waiting key is thus
//   held back much beyond scriptBusyTime, whatever the script does
//   meanwhile. Waiting mouse events stay for the script, in order: the
//   program cannot send a button on while the script computes (see
//   passWaitingEvents); while one waits, a fresh button waits behind it, as
//   long as the ring has room.
//
// The gate is written by the script thread and read by the hook; the rest is
// the hook's thread's alone.

#include <cstdint>

#include "capture/keyqueue.h"

enum class KeyRoute {
  queued,
  passed,    // the gate closed, or a later event of a key whose press passed
  ringFull,  // passed: the ring had no room for it
  leftOut,   // a repeat of a queued press, with no room for it
  busy,      // passed: the script is busy
};

inline bool keyRoutePasses(KeyRoute route) {
  return route == KeyRoute::passed || route == KeyRoute::ringFull || route == KeyRoute::busy;
}

// A script that has taken no event from the ring for this long while one
// waits there is busy.
constexpr uint32_t scriptBusyTime = 1000;  // ms

// The busy rule, the one place for every kind of captured event: whether a
// fresh event (a press, or a button's) captured at event.time passes to the
// system because the oldest event waiting in the ring has waited
// scriptBusyTime or longer. The hook's thread.
bool scriptBusyAt(const KeyEvent& event);

void openKeyGate();   // script thread: its first ask for input
void closeKeyGate();  // after a failure, before its box; before a script starts again
bool keyGateOpen();

// Main thread: milliseconds until waiting events are due to pass because the
// script is busy, 0 when they are due, platformWaitForever when none waits.
uint32_t busyPassDue(uint32_t now);

// Main thread, when busyPassDue is 0: takes the busy script's waiting events
// off the ring, puts back those that stay for it, and writes those that
// pass to passed (room for keyEventRingSize), oldest first; their keys pass
// from now on up to their releases. Returns how many pass.
uint32_t passWaitingEvents(uint32_t now, KeyEvent* passed);

// The hook's decision for one event; a queued event has been pushed.
KeyRoute routeKeyEvent(const KeyEvent& event);

// An event with no release to follow, a wheel's turn: queued while the gate
// is open and the ring keeps room for it besides the releases.
KeyRoute routeLoneEvent(const KeyEvent& event);

// An event that the script has not asked for: it passes, and a press has
// its release pass too; only a key queued down still waits for the script.
KeyRoute passKeyEvent(const KeyEvent& event);

// Capture resumes after a gap in which releases may have been missed: the
// release of every key queued down is pushed (their room is kept), so that
// what the script believes matches the keyboard, and every key is forgotten.
void releaseQueuedKeys();

// Every key forgotten, nothing pushed: between runs in one process.
void forgetKeyRoutes();

#endif
