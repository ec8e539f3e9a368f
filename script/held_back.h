#ifndef TOLVANE_HELD_BACK_H
#define TOLVANE_HELD_BACK_H

// The captured events that the script holds back, as it last told them
// (tolv_heldBack): they are still the user's keys, buttons and turns of the
// wheel. When a reload stops the script, they go to the next script first,
// in order, ahead of the events still waiting, each as it was captured (a
// click with its place), so that none vanishes with the old script's state.
// Script thread only.

#include <cstddef>

#include "capture/keyqueue.h"

// At most this many are kept; a script that holds back more is told of the
// first ones only.
constexpr size_t heldBackLimit = 64;

// The values of one event in tolv_heldBack's arguments: a key's four and the
// mouse's four, so that a click keeps its place and a wheel's turn its delta.
constexpr int heldBackValues = 8;

// Replaces the list: count events (at most heldBackLimit are kept).
void noteHeldBack(const KeyEvent* events, size_t count);

// At a stop: the list goes to the front of inputArray, and is emptied.
void handHeldBackOn();

// A script that ends otherwise (a failure) leaves nothing to hand on.
void forgetHeldBack();

#endif
