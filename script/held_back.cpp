#include "script/held_back.h"

namespace {

KeyEvent heldBack[heldBackLimit];
size_t heldBackCount = 0;

}  // namespace

void noteHeldBack(const KeyEvent* events, size_t count) {
  heldBackCount = count < heldBackLimit ? count : heldBackLimit;
  for (size_t i = 0; i < heldBackCount; ++i) heldBack[i] = events[i];
}

void handHeldBackOn() {
  inputArray.insert(inputArray.begin(), heldBack, heldBack + heldBackCount);
  heldBackCount = 0;
}

void forgetHeldBack() { heldBackCount = 0; }
