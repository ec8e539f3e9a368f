#include "app/platform.h"
#include "script/values.h"
#include "synthesis/synthesis.h"

// WM_IME_CONTROL requests; the mingw-w64 headers lack both.
constexpr uint32_t IMC_GETOPENSTATUS = 5;
constexpr uint32_t IMC_SETOPENSTATUS = 6;

int tolv_isImeEnabled(lua_State* L) {
  const intptr_t open = platformImeControl(IMC_GETOPENSTATUS, 0);
  pushScriptBoolean(L, static_cast<int32_t>(open));  // low 32 bits
  return 1;
}

int tolv_enableIme(lua_State*) {
  platformImeControl(IMC_SETOPENSTATUS, 1);
  return 0;
}

int tolv_disableIme(lua_State*) {
  platformImeControl(IMC_SETOPENSTATUS, 0);
  return 0;
}
