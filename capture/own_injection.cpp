#include "capture/own_injection.h"

std::atomic<bool> sendingInput{false};

// The script thread waits inside SendInput while the system runs the hook for
// the event, so the hook sees the flag raised for the program's own events.
bool sendOwnKeyInput(const KeyInput& input) {
  sendingInput.store(true, std::memory_order_relaxed);
  const bool sent = platformSendKeyInput(input, ownInjectionMarker);
  sendingInput.store(false, std::memory_order_relaxed);
  return sent;
}

bool sendMarkedKeyInput(const KeyInput& input) { return platformSendKeyInput(input, ownReleaseMarker); }
