#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "synthesis/scan_keys.h"
#include "synthesis/synthesis.h"

KeyInput keyInputFor(KeyInputKind kind, int64_t code, bool up) {
  KeyInput input = encodeKeyInput(kind, code, up);
  if (kind == KeyInputKind::scanCode)
    input.wVk = virtualKeyOfScanCode(static_cast<uint8_t>(input.wScan), input.dwFlags & keyEventExtendedKey);
  return input;
}

// The key is marked held once the system has taken its press: a press sent
// at the very moment the main thread releases the held keys may miss that
// release, and is released the next time.
void sendKey(KeyInputKind kind, int64_t code, bool up) {
  const KeyInput input = keyInputFor(kind, code, up);
  if (sendOwnKeyInput(input)) noteSentKeyInput(input);
}
