#ifndef TOLVANE_SIM_KEYNAMES_H
#define TOLVANE_SIM_KEYNAMES_H

// The simulator's key names: what the keyboard hook records for each key of a
// Japanese 106/109 keyboard. Names are lower case; look-ups ignore case.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct KeyName {
  const char* name;
  uint32_t vkCode;
  uint32_t scanCode;  // as the hook records it: 0xE000 or-ed in for an extended key
};

extern const KeyName keyNames[];
extern const size_t keyNameCount;

const KeyName* findKeyByName(std::string_view name);  // null when there is none
const KeyName* findKeyByVk(uint32_t vkCode);          // the first key with that code
const KeyName* findKeyByScan(uint32_t scanCode);      // likewise

#endif
