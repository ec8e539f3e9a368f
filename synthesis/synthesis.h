#ifndef TOLVANE_SYNTHESIS_H
#define TOLVANE_SYNTHESIS_H

// The script functions that put keys into the system and control the
// foreground window's IME.

#include <atomic>

extern "C" {
#include <lua.h>
}

// Raised by the script thread around each SendInput call; read by the hook.
extern std::atomic<bool> sendingInput;

int tolv_sendVkCode(lua_State* L);
int tolv_sendScanCode(lua_State* L);
int tolv_sendUnicodeCharacter(lua_State* L);
int tolv_isImeEnabled(lua_State* L);
int tolv_enableIme(lua_State* L);
int tolv_disableIme(lua_State* L);

#endif
