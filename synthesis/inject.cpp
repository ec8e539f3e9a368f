#include "app/platform.h"
#include "script/values.h"
#include "synthesis/keyinput.h"
#include "synthesis/synthesis.h"

std::atomic<bool> sendingInput{false};

// The script thread waits inside SendInput while the system runs the hook for
// the event, so the hook sees the flag raised for the program's own events.
static int sendKey(lua_State* L, KeyInputKind kind) {
  const KeyInput input = encodeKeyInput(kind, scriptInteger(L, 1), scriptBoolean(L, 2));
  sendingInput.store(true, std::memory_order_relaxed);
  platformSendKeyInput(input);
  sendingInput.store(false, std::memory_order_relaxed);
  return 0;
}

int tolv_sendVkCode(lua_State* L) { return sendKey(L, KeyInputKind::virtualKey); }
int tolv_sendScanCode(lua_State* L) { return sendKey(L, KeyInputKind::scanCode); }
int tolv_sendUnicodeCharacter(lua_State* L) { return sendKey(L, KeyInputKind::unicode); }
