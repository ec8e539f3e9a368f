#include "sim/keynames.h"

#include <vector>

namespace {

// Set 1 scan codes, and the virtual keys that each layout gives them, in
// parts: the keys of both layouts, the punctuation of each, and the Japanese
// keyboard's IME keys. The Caps Lock key of a Japanese keyboard is one key
// with two virtual keys: 英数 (0xF0) alone and Caps Lock (0x14) with Shift;
// scripts that remap it should look at its scan code, 0x3A. Pause and Num
// Lock share the scan code 0x45, Num Lock with the extended flag. The names
// are the helper library's (lua/tolvane/keys.lua), in its order.
const KeyName letters[] = {
    {"a", 0x41, 0x1E},
    {"b", 0x42, 0x30},
    {"c", 0x43, 0x2E},
    {"d", 0x44, 0x20},
    {"e", 0x45, 0x12},
    {"f", 0x46, 0x21},
    {"g", 0x47, 0x22},
    {"h", 0x48, 0x23},
    {"i", 0x49, 0x17},
    {"j", 0x4A, 0x24},
    {"k", 0x4B, 0x25},
    {"l", 0x4C, 0x26},
    {"m", 0x4D, 0x32},
    {"n", 0x4E, 0x31},
    {"o", 0x4F, 0x18},
    {"p", 0x50, 0x19},
    {"q", 0x51, 0x10},
    {"r", 0x52, 0x13},
    {"s", 0x53, 0x1F},
    {"t", 0x54, 0x14},
    {"u", 0x55, 0x16},
    {"v", 0x56, 0x2F},
    {"w", 0x57, 0x11},
    {"x", 0x58, 0x2D},
    {"y", 0x59, 0x15},
    {"z", 0x5A, 0x2C},
    {"1", 0x31, 0x02},
    {"2", 0x32, 0x03},
    {"3", 0x33, 0x04},
    {"4", 0x34, 0x05},
    {"5", 0x35, 0x06},
    {"6", 0x36, 0x07},
    {"7", 0x37, 0x08},
    {"8", 0x38, 0x09},
    {"9", 0x39, 0x0A},
    {"0", 0x30, 0x0B},
};

const KeyName japanesePunctuation[] = {
    {"minus", 0xBD, 0x0C},
    {"caret", 0xDE, 0x0D},
    {"yen", 0xDC, 0x7D},
    {"at", 0xC0, 0x1A},
    {"lbracket", 0xDB, 0x1B},
    {"semicolon", 0xBB, 0x27},
    {"colon", 0xBA, 0x28},
    {"rbracket", 0xDD, 0x2B},
    {"comma", 0xBC, 0x33},
    {"period", 0xBE, 0x34},
    {"slash", 0xBF, 0x35},
    {"ro", 0xE2, 0x73},
};

const KeyName usPunctuation[] = {
    {"minus", 0xBD, 0x0C},
    {"equals", 0xBB, 0x0D},
    {"lbracket", 0xDB, 0x1A},
    {"rbracket", 0xDD, 0x1B},
    {"backslash", 0xDC, 0x2B},
    {"semicolon", 0xBA, 0x27},
    {"quote", 0xDE, 0x28},
    {"grave", 0xC0, 0x29},
    {"comma", 0xBC, 0x33},
    {"period", 0xBE, 0x34},
    {"slash", 0xBF, 0x35},
};

// The function keys, the editing keys and the modifiers.
const KeyName editing[] = {
    {"f1", 0x70, 0x3B},
    {"f2", 0x71, 0x3C},
    {"f3", 0x72, 0x3D},
    {"f4", 0x73, 0x3E},
    {"f5", 0x74, 0x3F},
    {"f6", 0x75, 0x40},
    {"f7", 0x76, 0x41},
    {"f8", 0x77, 0x42},
    {"f9", 0x78, 0x43},
    {"f10", 0x79, 0x44},
    {"f11", 0x7A, 0x57},
    {"f12", 0x7B, 0x58},
    {"f13", 0x7C, 0x64},
    {"f14", 0x7D, 0x65},
    {"f15", 0x7E, 0x66},
    {"f16", 0x7F, 0x67},
    {"f17", 0x80, 0x68},
    {"f18", 0x81, 0x69},
    {"f19", 0x82, 0x6A},
    {"f20", 0x83, 0x6B},
    {"f21", 0x84, 0x6C},
    {"f22", 0x85, 0x6D},
    {"f23", 0x86, 0x6E},
    {"f24", 0x87, 0x76},
    {"enter", 0x0D, 0x1C},
    {"esc", 0x1B, 0x01},
    {"space", 0x20, 0x39},
    {"tab", 0x09, 0x0F},
    {"backspace", 0x08, 0x0E},
    {"left", 0x25, 0xE04B},
    {"up", 0x26, 0xE048},
    {"right", 0x27, 0xE04D},
    {"down", 0x28, 0xE050},
    {"insert", 0x2D, 0xE052},
    {"delete", 0x2E, 0xE053},
    {"home", 0x24, 0xE047},
    {"end", 0x23, 0xE04F},
    {"pageup", 0x21, 0xE049},
    {"pagedown", 0x22, 0xE051},
    {"lshift", 0xA0, 0x2A},
    {"rshift", 0xA1, 0x36},
    {"lctrl", 0xA2, 0x1D},
    {"rctrl", 0xA3, 0xE01D},
    {"lalt", 0xA4, 0x38},
    {"ralt", 0xA5, 0xE038},
    {"lwin", 0x5B, 0xE05B},
    {"rwin", 0x5C, 0xE05C},
    {"capslock", 0x14, 0x3A},
};

const KeyName imeKeys[] = {
    {"eisu", 0xF0, 0x3A},
    {"muhenkan", 0x1D, 0x7B},
    {"henkan", 0x1C, 0x79},
    {"kana", 0xF2, 0x70},
    {"zenkaku", 0xF3, 0x29},
};

const KeyName others[] = {
    {"apps", 0x5D, 0xE05D},
    {"printscreen", 0x2C, 0xE037},
    {"scrolllock", 0x91, 0x46},
    {"pause", 0x13, 0x45},
    {"numlock", 0x90, 0xE045},
    // The numeric keypad with Num Lock on; off, its keys give the virtual keys
    // of the arrows and the editing keys, with their scan codes unchanged.
    {"num0", 0x60, 0x52},
    {"num1", 0x61, 0x4F},
    {"num2", 0x62, 0x50},
    {"num3", 0x63, 0x51},
    {"num4", 0x64, 0x4B},
    {"num5", 0x65, 0x4C},
    {"num6", 0x66, 0x4D},
    {"num7", 0x67, 0x47},
    {"num8", 0x68, 0x48},
    {"num9", 0x69, 0x49},
    {"nummultiply", 0x6A, 0x37},
    {"numadd", 0x6B, 0x4E},
    {"numsubtract", 0x6D, 0x4A},
    {"numdecimal", 0x6E, 0x53},
    {"numdivide", 0x6F, 0xE035},
    {"numenter", 0x0D, 0xE01C},
    {"volumemute", 0xAD, 0xE020},
    {"volumedown", 0xAE, 0xE02E},
    {"volumeup", 0xAF, 0xE030},
    {"nexttrack", 0xB0, 0xE019},
    {"prevtrack", 0xB1, 0xE010},
    {"mediastop", 0xB2, 0xE024},
    {"playpause", 0xB3, 0xE022},
};

// The mouse's buttons, as the mouse hook records them: no scan code.
const KeyName mouseButtons[] = {
    {"lbutton", 0x01, 0}, {"rbutton", 0x02, 0}, {"mbutton", 0x04, 0}, {"xbutton1", 0x05, 0}, {"xbutton2", 0x06, 0},
};

template <size_t N>
void append(std::vector<KeyName>& list, const KeyName (&part)[N]) {
  list.insert(list.end(), part, part + N);
}

std::vector<KeyName> japaneseList() {
  std::vector<KeyName> list;
  append(list, letters);
  append(list, japanesePunctuation);
  append(list, editing);
  append(list, imeKeys);
  append(list, others);
  append(list, mouseButtons);
  return list;
}

std::vector<KeyName> usList() {
  std::vector<KeyName> list;
  append(list, letters);
  append(list, usPunctuation);
  append(list, editing);
  append(list, others);
  append(list, mouseButtons);
  return list;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view name, const char* known) {
  size_t i = 0;
  for (; i < name.size() && known[i]; ++i)
    if (lowerAscii(name[i]) != known[i]) return false;
  return i == name.size() && !known[i];
}

}  // namespace

const KeyLayout& japaneseLayout() {
  static const std::vector<KeyName> list = japaneseList();
  static const KeyLayout layout{"jp", list.data(), list.size()};
  return layout;
}

const KeyLayout& usLayout() {
  static const std::vector<KeyName> list = usList();
  static const KeyLayout layout{"us", list.data(), list.size()};
  return layout;
}

const KeyLayout* findKeyLayout(std::string_view name) {
  for (const KeyLayout* layout : {&japaneseLayout(), &usLayout()})
    if (sameName(name, layout->name)) return layout;
  return nullptr;
}

const KeyName* findKeyByName(const KeyLayout& layout, std::string_view name) {
  for (size_t i = 0; i < layout.count; ++i)
    if (sameName(name, layout.keys[i].name)) return &layout.keys[i];
  return nullptr;
}

const KeyName* findKeyByVk(const KeyLayout& layout, uint32_t vkCode) {
  for (size_t i = 0; i < layout.count; ++i)
    if (layout.keys[i].vkCode == vkCode) return &layout.keys[i];
  return nullptr;
}

// The mouse buttons' 0 is no scan code.
const KeyName* findKeyByScan(const KeyLayout& layout, uint32_t scanCode) {
  if (scanCode == 0) return nullptr;
  for (size_t i = 0; i < layout.count; ++i)
    if (layout.keys[i].scanCode == scanCode) return &layout.keys[i];
  return nullptr;
}
