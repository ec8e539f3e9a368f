#include "script/functions.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "capture/foreground.h"
#include "capture/key_routes.h"
#include "capture/keyqueue.h"
#include "capture/mouse_capture.h"
#include "platform/platform.h"
#include "script/held_back.h"
#include "script/stop.h"
#include "script/values.h"
#include "synthesis/synthesis.h"

namespace {

int tolv_getTime(lua_State* L) {
  pushScriptNumber(L, platformTime());  // unsigned, 0 to 2^32 - 1
  return 1;
}

int tolv_sleep(lua_State* L) {
  const int64_t milliseconds = scriptInteger(L, 1);
  // Low 32 bits; a stop wakes the sleep.
  if (milliseconds > 0) platformSleep(static_cast<uint32_t>(milliseconds));
  stopIfRequested();
  return 0;
}

// The script's first ask for input opens the gate: until then keys pass to
// the system, as there is nobody to take them. A script being stopped takes
// no more: what waits is the next script's.
void takeInput() {
  stopIfRequested();
  if (!keyGateOpen()) {
    openKeyGate();
    platformKeyGateOpened();
  }
  drainKeyEventRing();
}

int tolv_inputArray_size(lua_State* L) {
  takeInput();
  pushScriptNumber(L, static_cast<int64_t>(inputArray.size()));
  return 1;
}

// An index outside the array throws out_of_range, which ends the script with
// the other failure's text; its message speaks in the script's terms.
[[noreturn]] void throwOutsideArray(const char* function, int64_t index) {
  throw std::out_of_range(std::string(function) + ": index " + std::to_string(index) +
                          " is outside the input array (size " + std::to_string(inputArray.size()) + ")");
}

// A character that another program sent as such has scan code 0 and its
// UTF-16 unit as a fifth value; a key has nil there.
int tolv_inputArray_at(lua_State* L) {
  takeInput();
  const int64_t given = scriptInteger(L, 1);
  const uint64_t index = static_cast<uint64_t>(given);  // negative: huge
  if (index >= inputArray.size()) throwOutsideArray("tolv_inputArray_at", given);
  const KeyEvent& event = inputArray[index];

  pushScriptNumber(L, event.vkCode);
  pushScriptNumber(L, event.scanCode);
  pushScriptBoolean(L, event.keyUp);
  pushScriptNumber(L, event.time);
  if (event.character == noCharacter)
    lua_pushnil(L);
  else
    pushScriptNumber(L, event.character);
  return 5;
}

// What tolv_inputArray_at leaves out of a mouse event: nil for a key;
// "button" and the place of a button's event (nil for both when the program
// made the release up); "wheel" or "hwheel", the place and the delta of a
// wheel's turn.
int tolv_inputArray_mouse(lua_State* L) {
  takeInput();
  const int64_t given = scriptInteger(L, 1);
  const uint64_t index = static_cast<uint64_t>(given);
  if (index >= inputArray.size()) throwOutsideArray("tolv_inputArray_mouse", given);
  const KeyEvent& event = inputArray[index];
  if (event.mouse == notMouse) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, event.mouse == mouseButton ? "button" : event.mouse == mouseWheel ? "wheel" : "hwheel");
  if (event.x == noPosition) {
    lua_pushnil(L);
    lua_pushnil(L);
  } else {
    pushScriptNumber(L, event.x);
    pushScriptNumber(L, event.y);
  }
  if (event.mouse == mouseButton) return 3;
  pushScriptNumber(L, event.delta);
  return 4;
}

int tolv_inputArray_erase(lua_State* L) {
  takeInput();
  const int64_t given = scriptInteger(L, 1);
  const uint64_t index = static_cast<uint64_t>(given);
  if (index >= inputArray.size()) throwOutsideArray("tolv_inputArray_erase", given);
  inputArray.erase(inputArray.begin() + static_cast<std::ptrdiff_t>(index));
  return 0;
}

// No argument, or nil, waits without a limit; any other value is read as
// tolv_sleep reads it, so that 0 or less, or what is not a number, does not
// wait.
int tolv_waitInput(lua_State* L) {
  uint32_t limit = platformWaitForever;
  if (!lua_isnoneornil(L, 1)) {
    const int64_t milliseconds = scriptInteger(L, 1);
    limit = milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0;  // low 32 bits
  }
  if (!keyGateOpen()) takeInput();
  const bool arrived = waitForInputEvent(limit);
  stopIfRequested();  // a stop ends the wait
  pushScriptBoolean(L, arrived);
  return 1;
}

// A script being stopped sends nothing more, nor asks the IME.
int sendKeyFromScript(lua_State* L, KeyInputKind kind) {
  stopIfRequested();
  sendKey(kind, scriptInteger(L, 1), scriptBoolean(L, 2));
  return 0;
}

// An argument read as a 32-bit signed integer, the outside of its range cut off.
int32_t scriptInt32(lua_State* L, int index) {
  const int64_t value = scriptInteger(L, index);
  return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// A mouse button (1 to 6) with a place, x and y both numbers, lands there;
// without one, where the pointer is.
int tolv_sendVkCode(lua_State* L) {
  const int64_t code = scriptInteger(L, 1);
  const uint16_t vk = static_cast<uint16_t>(code);
  if (isMouseButtonKey(vk) && lua_type(L, 3) == LUA_TNUMBER && lua_type(L, 4) == LUA_TNUMBER) {
    stopIfRequested();
    sendMouseButtonAt(vk, scriptBoolean(L, 2), scriptInt32(L, 3), scriptInt32(L, 4));
    return 0;
  }
  return sendKeyFromScript(L, KeyInputKind::virtualKey);
}

int tolv_sendMouseWheel(lua_State* L) {
  stopIfRequested();
  sendMouseWheel(scriptInt32(L, 1), scriptBoolean(L, 2));
  return 0;
}

int tolv_sendMouseMove(lua_State* L) {
  stopIfRequested();
  sendMouseMove(scriptInt32(L, 1), scriptInt32(L, 2));
  return 0;
}

int tolv_captureMouse(lua_State* L) {
  captureMouseButtons(scriptBoolean(L, 1));
  return 0;
}

int tolv_captureWheel(lua_State* L) {
  captureMouseWheel(scriptBoolean(L, 1));
  return 0;
}
int tolv_sendScanCode(lua_State* L) { return sendKeyFromScript(L, KeyInputKind::scanCode); }
int tolv_sendUnicodeCharacter(lua_State* L) { return sendKeyFromScript(L, KeyInputKind::unicode); }

int tolv_isImeEnabled(lua_State* L) {
  pushScriptBoolean(L, isImeOpen());
  return 1;
}

int tolv_enableIme(lua_State*) {
  stopIfRequested();
  setImeOpen(true);
  return 0;
}

int tolv_disableIme(lua_State*) {
  stopIfRequested();
  setImeOpen(false);
  return 0;
}

// The names as the main thread last saw them, without asking the system.
int tolv_getForegroundApp(lua_State* L) {
  ForegroundNames names;
  if (!readForegroundApp(names)) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushlstring(L, names.program, names.programLength);
  lua_pushlstring(L, names.windowClass, names.classLength);
  return 2;
}

int tolv_getImeConversionMode(lua_State* L) {
  const std::optional<uint32_t> mode = imeConversionMode();
  if (mode)
    pushScriptNumber(L, *mode);
  else
    lua_pushnil(L);
  return 1;
}

int tolv_setImeConversionMode(lua_State* L) {
  stopIfRequested();
  setImeConversionMode(scriptInteger(L, 1));
  return 0;
}

// A held-back event's mouse part, as tolv_inputArray_mouse gave it: kind
// ("button", "wheel" or "hwheel"; anything else, nil among them, a key), x
// and y (nil for no place), and a wheel's delta. A button's kind on what is
// no button is a key's.
void readHeldBackMouse(lua_State* L, int at, KeyEvent& event) {
  const char* kind = lua_type(L, at) == LUA_TSTRING ? lua_tostring(L, at) : "";
  const bool button = std::strcmp(kind, "button") == 0 && event.scanCode == 0 &&
                      isMouseButtonKey(static_cast<uint16_t>(event.vkCode));
  const bool wheel = std::strcmp(kind, "wheel") == 0, hwheel = std::strcmp(kind, "hwheel") == 0;
  if (!button && !wheel && !hwheel) return;
  event.mouse = button ? mouseButton : wheel ? mouseWheel : mouseHWheel;
  if (lua_type(L, at + 1) == LUA_TNUMBER && lua_type(L, at + 2) == LUA_TNUMBER) {
    event.x = scriptInt32(L, at + 1);
    event.y = scriptInt32(L, at + 2);
  }
  if (!button) event.delta = scriptInt32(L, at + 3);
}

// The events the script holds back, eight values each: vkCode, scanCode,
// keyUp and time as tolv_inputArray_at gave them, then kind, x, y and delta
// as tolv_inputArray_mouse gave them (nil for a key); the list replaces the
// one told before, and none empties it. A stop hands them to the next
// script, each as it was captured.
int tolv_heldBack(lua_State* L) {
  KeyEvent events[heldBackLimit];
  size_t count = 0;
  const int values = lua_gettop(L);
  for (int at = 1; at + heldBackValues - 1 <= values && count < heldBackLimit; at += heldBackValues) {
    KeyEvent& event = events[count++];
    event = KeyEvent{scriptInteger(L, at), scriptInteger(L, at + 1), scriptBoolean(L, at + 2) ? 1 : 0,
                     scriptInteger(L, at + 3)};
    readHeldBackMouse(L, at + 4, event);
  }
  noteHeldBack(events, count);
  return 0;
}

struct ScriptFunction {
  const char* name;
  lua_CFunction function;
};

// The order in which the globals are set.
const ScriptFunction scriptFunctions[] = {
    {"tolv_getTime", tolv_getTime},
    {"tolv_sleep", tolv_sleep},
    {"tolv_inputArray_size", tolv_inputArray_size},
    {"tolv_inputArray_at", tolv_inputArray_at},
    {"tolv_inputArray_erase", tolv_inputArray_erase},
    {"tolv_sendVkCode", tolv_sendVkCode},
    {"tolv_sendScanCode", tolv_sendScanCode},
    {"tolv_sendUnicodeCharacter", tolv_sendUnicodeCharacter},
    {"tolv_isImeEnabled", tolv_isImeEnabled},
    {"tolv_enableIme", tolv_enableIme},
    {"tolv_disableIme", tolv_disableIme},
    {"tolv_waitInput", tolv_waitInput},
    {"tolv_getForegroundApp", tolv_getForegroundApp},
    {"tolv_getImeConversionMode", tolv_getImeConversionMode},
    {"tolv_setImeConversionMode", tolv_setImeConversionMode},
    {"tolv_heldBack", tolv_heldBack},
    {"tolv_inputArray_mouse", tolv_inputArray_mouse},
    {"tolv_captureMouse", tolv_captureMouse},
    {"tolv_captureWheel", tolv_captureWheel},
    {"tolv_sendMouseWheel", tolv_sendMouseWheel},
    {"tolv_sendMouseMove", tolv_sendMouseMove},
};

}  // namespace

void registerScriptFunctions(lua_State* L) {
  for (const ScriptFunction& f : scriptFunctions) lua_register(L, f.name, f.function);
}
