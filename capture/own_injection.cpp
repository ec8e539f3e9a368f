#include "capture/own_injection.h"

#include "capture/mouse_input.h"

std::atomic<bool> sendingInput{false};
std::atomic<uint32_t> passesUnseen{0};

namespace {

bool sendInput(const KeyInput& input, uintptr_t marker) {
  if (isMouseButtonInput(input))
    return platformSendMouseInput(mouseButtonInput(input.wVk, input.dwFlags & 0x0002), marker);  // KEYEVENTF_KEYUP
  return platformSendKeyInput(input, marker);
}

}  // namespace

// The script thread waits inside SendInput while the system runs the hook for
// the event, so the hook sees the flag raised for the program's own events.
bool sendOwnKeyInput(const KeyInput& input) {
  sendingInput.store(true, std::memory_order_relaxed);
  const bool sent = sendInput(input, ownInjectionMarker);
  sendingInput.store(false, std::memory_order_relaxed);
  return sent;
}

bool sendOwnMouseInput(const MouseInput& input) {
  sendingInput.store(true, std::memory_order_relaxed);
  const bool sent = platformSendMouseInput(input, ownInjectionMarker);
  sendingInput.store(false, std::memory_order_relaxed);
  return sent;
}

bool sendMarkedKeyInput(const KeyInput& input) { return sendInput(input, ownReleaseMarker); }
