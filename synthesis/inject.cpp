#include "capture/own_injection.h"
#include "synthesis/synthesis.h"

void sendKey(KeyInputKind kind, int64_t code, bool up) { sendOwnKeyInput(encodeKeyInput(kind, code, up)); }
