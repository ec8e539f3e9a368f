#include "script/api.h"

#include <stdexcept>

#include "app/platform.h"
#include "capture/keyqueue.h"
#include "script/values.h"

int tolv_getTime(lua_State* L) {
  pushScriptNumber(L, platformTime());  // unsigned, 0 to 2^32 - 1
  return 1;
}

int tolv_sleep(lua_State* L) {
  const int64_t milliseconds = scriptInteger(L, 1);
  if (milliseconds > 0) platformSleep(static_cast<uint32_t>(milliseconds));  // low 32 bits
  return 0;
}

int tolv_inputArray_size(lua_State* L) {
  drainKeyEventRing();
  pushScriptNumber(L, static_cast<int64_t>(inputArray.size()));
  return 1;
}

int tolv_inputArray_at(lua_State* L) {
  drainKeyEventRing();
  const uint64_t index = static_cast<uint64_t>(scriptInteger(L, 1));  // negative: huge
  const KeyEvent& event = inputArray.at(index);  // throws out_of_range: text C
  pushScriptNumber(L, event.vkCode);
  pushScriptNumber(L, event.scanCode);
  pushScriptBoolean(L, event.keyUp);
  pushScriptNumber(L, event.time);
  return 4;
}

// An index outside the array ends the script as tolv_inputArray_at does.
int tolv_inputArray_erase(lua_State* L) {
  drainKeyEventRing();
  const uint64_t index = static_cast<uint64_t>(scriptInteger(L, 1));
  if (index >= inputArray.size()) throw std::out_of_range("tolv_inputArray_erase");
  inputArray.erase(inputArray.begin() + static_cast<std::ptrdiff_t>(index));
  return 0;
}
