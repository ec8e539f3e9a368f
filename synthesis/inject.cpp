#include "capture/mouse_capture.h"
#include "capture/mouse_input.h"
#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "synthesis/scan_keys.h"
#include "synthesis/send_gate.h"
#include "synthesis/synthesis.h"

KeyInput keyInputFor(KeyInputKind kind, int64_t code, bool up) {
  KeyInput input = encodeKeyInput(kind, code, up);
  if (kind == KeyInputKind::scanCode)
    input.wVk = virtualKeyOfScanCode(static_cast<uint8_t>(input.wScan), input.dwFlags & keyEventExtendedKey);
  return input;
}

// The key is marked held once the system has taken its press. A press whose
// SendInput was under way while the main thread closed the gate and released
// the held keys may have missed those releases: it is released here, after
// its SendInput has returned. When the releases did see it, this second one
// changes nothing.
void sendKey(KeyInputKind kind, int64_t code, bool up) {
  const KeyInput input = keyInputFor(kind, code, up);
  const uint32_t gate = beginScriptSend();
  if (gateOpen(gate)) {
    if (sendOwnKeyInput(input)) noteSentKeyInput(input);
    if (!up && sendsClosedSince(gate)) {
      const KeyInput release = keyInputFor(kind, code, true);
      if (sendOwnKeyInput(release)) noteSentKeyInput(release);
    }
  }
  finishScriptSend();
}

// Whether the pointer is at a place: where the mouse hook last saw it, the
// system asked only when the hook has seen it nowhere yet.
static bool pointerAt(int32_t x, int32_t y) {
  int32_t pointerX = 0, pointerY = 0;
  if (!pointerPlaceSeen(pointerX, pointerY) && !platformPointerPosition(pointerX, pointerY)) return false;
  return pointerX == x && pointerY == y;
}

// The press lands at its place; a release that follows a close lands where
// the pointer then is, which is the same place. A pointer already there is
// not moved: a move costs the system a round of its own.
void sendMouseButtonAt(uint16_t vk, bool up, int32_t x, int32_t y) {
  const bool there = pointerAt(x, y);
  const MouseInput input =
      there ? mouseButtonInput(vk, up) : mouseButtonInputAt(vk, up, x, y, platformVirtualScreen());
  const uint32_t gate = beginScriptSend();
  if (gateOpen(gate)) {
    if (sendOwnMouseInput(input)) noteSentKeyInput(buttonKeyInput(input));
    if (!up && sendsClosedSince(gate)) {
      const KeyInput release = keyInputFor(KeyInputKind::virtualKey, vk, true);
      if (sendOwnKeyInput(release)) noteSentKeyInput(release);
    }
  }
  finishScriptSend();
}

// Nothing is held by a turn or a move.
static void sendUnheld(const MouseInput& input) {
  if (gateOpen(beginScriptSend())) sendOwnMouseInput(input);
  finishScriptSend();
}

void sendMouseWheel(int32_t delta, bool horizontal) { sendUnheld(mouseWheelInput(delta, horizontal)); }
void sendMouseMove(int32_t dx, int32_t dy) { sendUnheld(mouseMoveInput(dx, dy)); }
