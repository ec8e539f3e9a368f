// libFuzzer target: the script value conventions, fed arbitrary Lua values
// and checked against readings computed another way.
//
// The input is read line by line, one argument per line; the line's first
// byte says what to push and the rest is its payload:
//   n nil, f false, t true, - nothing (a missing argument),
//   d a number whose IEEE-754 bits are the payload read as hexadecimal,
//   g the text of such a number ("%.17g", blanks around it),
//   s a string of the payload's bytes, as they are,
//   T table, F C function, L Lua function, U userdata, P light userdata,
//   C coroutine. Any other first byte picks one of these by its value.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "script/values.h"

namespace {

constexpr int64_t integerFloor = std::numeric_limits<int64_t>::min();

// The truncation rule from the number's bits alone: sign, exponent and
// fraction, no floating-point arithmetic. Out of range or not finite reads
// as -2^63; so does -2^63 itself, which is in range.
int64_t truncatedFromBits(uint64_t bits) {
  const bool negative = bits >> 63;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (exponent == 0x7FF) return integerFloor;  // infinity or NaN
  if (exponent < 1023) return 0;               // below 1 in magnitude
  const uint64_t mantissa = (uint64_t{1} << 52) | (bits & ((uint64_t{1} << 52) - 1));
  const int shift = exponent - 1075;     // the value is mantissa * 2^shift
  if (shift >= 11) return integerFloor;  // 2^63 or more in magnitude
  const uint64_t magnitude = shift >= 0 ? mantissa << shift : mantissa >> -shift;
  return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double numberFromHex(const std::string& payload) {
  uint64_t bits = 0;
  for (unsigned char c : payload) {
    const int digit = std::isxdigit(c) ? (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10) : c & 15;
    bits = bits << 4 | static_cast<uint64_t>(digit);
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A string that is a plain decimal integer of up to 15 digits, blanks around
// it allowed, read digit by digit; the interpreter reads no further than a
// zero byte. False for any other string.
bool plainDecimal(const std::string& text, int64_t& value) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int digits = 0;
  value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && digits <= 15; ++p, ++digits)
    value = value * 10 + (*p - '0');
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (digits == 0 || digits > 15 || *p != '\0') return false;
  if (negative) value = -value;
  return true;
}

// The string's number as the interpreter's own tonumber reads it (a path
// apart from lua_tonumber's), truncated by the bit rule; 0 when it is none.
int64_t stringReading(lua_State* L, const std::string& text) {
  lua_getfield(L, LUA_GLOBALSINDEX, "tonumber");
  lua_pushlstring(L, text.data(), text.size());
  lua_call(L, 1, 1);
  const int64_t reading = lua_isnil(L, -1) ? 0 : truncatedFromBits(bitsOf(lua_tonumber(L, -1)));
  lua_pop(L, 1);
  int64_t decimal;
  if (plainDecimal(text, decimal) && decimal != reading) std::abort();
  return reading;
}

int nothing(lua_State*) { return 0; }

struct Expected {
  int64_t integer;
  bool boolean;
};

// Pushes the value one line asks for and returns what the conventions must
// read from it; a missing argument pushes nothing.
Expected pushValue(lua_State* L, const std::string& line, bool& pushed) {
  static const char kinds[] = "nft-dgsTFLUPC";
  const char* known = line[0] ? std::strchr(kinds, line[0]) : nullptr;
  const char kind = known ? *known : kinds[static_cast<unsigned char>(line[0]) % (sizeof kinds - 1)];
  const std::string payload = line.substr(1);
  pushed = true;
  switch (kind) {
    case 'n':
      lua_pushnil(L);
      return {0, false};
    case 'f':
      lua_pushboolean(L, 0);
      return {0, false};
    case 't':
      lua_pushboolean(L, 1);
      return {0, true};
    case '-':
      pushed = false;
      return {0, false};
    case 'd': {
      const double value = numberFromHex(payload);
      lua_pushnumber(L, value);
      return {truncatedFromBits(bitsOf(value)), true};
    }
    case 'g': {
      const double value = numberFromHex(payload);
      char text[64];
      std::snprintf(text, sizeof text, " %.17g\t", value);
      lua_pushstring(L, text);
      return {truncatedFromBits(bitsOf(value)), true};
    }
    case 's': {
      const int64_t reading = stringReading(L, payload);
      lua_pushlstring(L, payload.data(), payload.size());
      return {reading, true};
    }
    case 'T':
      lua_newtable(L);
      return {0, true};
    case 'F':
      lua_pushcfunction(L, nothing);
      return {0, true};
    case 'L':
      luaL_loadstring(L, "return 1");
      return {0, true};
    case 'U':
      lua_newuserdata(L, 8);
      return {0, true};
    case 'P':
      lua_pushlightuserdata(L, L);
      return {0, true};
    default:
      lua_newthread(L);
      return {0, true};
  }
}

lua_State* fuzzState() {
  static lua_State* L = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    return state;
  }();
  return L;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// A whole number within 2^53 comes back exactly through the script.
void checkRoundTrip(lua_State* L, int64_t value) {
  if (value <= -(int64_t{1} << 53) || value >= (int64_t{1} << 53)) return;
  pushScriptNumber(L, value);
  check(scriptInteger(L, -1) == value);
  pushScriptBoolean(L, static_cast<int32_t>(value));
  check(scriptBoolean(L, -1) == (static_cast<int32_t>(value) != 0));
  lua_pop(L, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int maxValues = 64;
  lua_State* L = fuzzState();
  lua_settop(L, 0);
  const std::string input(reinterpret_cast<const char*>(data), size);
  Expected expected[maxValues];
  int count = 0;
  for (size_t begin = 0; begin < input.size() && count < maxValues;) {
    size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty()) continue;
    lua_checkstack(L, 4);
    bool pushed;
    const Expected e = pushValue(L, line, pushed);
    // The value is at count + 1; for a missing argument that is past the top.
    check(scriptInteger(L, count + 1) == e.integer);
    check(scriptBoolean(L, count + 1) == e.boolean);
    checkRoundTrip(L, e.integer);
    if (pushed) expected[count++] = e;
  }
  // Reading changes nothing: every value reads the same once all are pushed.
  for (int i = 0; i < count; ++i) {
    check(scriptInteger(L, i + 1) == expected[i].integer);
    check(scriptBoolean(L, i + 1) == expected[i].boolean);
  }
  return 0;
}
