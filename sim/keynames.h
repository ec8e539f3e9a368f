#ifndef TOLVANE_SIM_KEYNAMES_H
#define TOLVANE_SIM_KEYNAMES_H

// The simulator's key names: what the keyboard hook records for each key of a
// Japanese 106/109 keyboard ("jp") or of a US 101/104 one ("us"), the names
// and codes of the helper library's layouts. Names are lower case; look-ups
// ignore case.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct KeyName {
  const char* name;
  uint32_t vkCode;
  uint32_t scanCode;  // as the hook records it: 0xE000 or-ed in for an extended key
};

struct KeyLayout {
  const char* name;  // "jp" or "us", as tv.layout takes it
  const KeyName* keys;
  size_t count;
};

const KeyLayout& japaneseLayout();
const KeyLayout& usLayout();
const KeyLayout* findKeyLayout(std::string_view name);  // null when there is none

const KeyName* findKeyByName(const KeyLayout& layout, std::string_view name);  // null when there is none
const KeyName* findKeyByVk(const KeyLayout& layout, uint32_t vkCode);          // the first key with that code
const KeyName* findKeyByScan(const KeyLayout& layout, uint32_t scanCode);      // likewise

#endif
