#include "script/values.h"

#include <cmath>
#include <limits>

int64_t scriptInteger(lua_State* L, int index) {
  const lua_Number n = lua_tonumber(L, index);         // 0 when not convertible
  constexpr lua_Number limit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(n) || n >= limit || n < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(n);  // truncates toward zero
}

bool scriptBoolean(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

void pushScriptNumber(lua_State* L, int64_t value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }

void pushScriptBoolean(lua_State* L, int32_t value) { lua_pushboolean(L, value != 0); }
