#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "synthesis/synthesis.h"

// The key is marked held once the system has taken its press: a press sent
// at the very moment the main thread releases the held keys may miss that
// release, and is released the next time.
void sendKey(KeyInputKind kind, int64_t code, bool up) {
  const KeyInput input = encodeKeyInput(kind, code, up);
  if (sendOwnKeyInput(input)) noteSentKeyInput(input);
}
