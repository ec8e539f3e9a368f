#include "sim/typed_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "capture/mouse_input.h"
#include "synthesis/keyinput.h"

namespace {

constexpr uint32_t vkBackspace = 0x08, vkTab = 0x09, vkEnter = 0x0D, vkCapsLock = 0x14, vkSpace = 0x20,
                   vkEisu = 0xF0;

bool isShift(uint32_t vk) { return vk == 0x10 || vk == 0xA0 || vk == 0xA1; }
bool isCtrl(uint32_t vk) { return vk == 0x11 || vk == 0xA2 || vk == 0xA3; }
bool isAlt(uint32_t vk) { return vk == 0x12 || vk == 0xA4 || vk == 0xA5; }
bool isWin(uint32_t vk) { return vk == 0x5B || vk == 0x5C; }
bool isModifier(uint32_t vk) { return isShift(vk) || isCtrl(vk) || isAlt(vk) || isWin(vk); }

// Virtual keys that no layout assigns: a text field does nothing with them
// (the helper library's mask key, 0xE8, is one).
bool unassigned(uint32_t vk) {
  return vk == 0x07 || vk == 0x0E || vk == 0x0F || (vk >= 0x3A && vk <= 0x40) || (vk >= 0x88 && vk <= 0x8F) ||
         (vk >= 0x97 && vk <= 0x9F) || vk == 0xB8 || vk == 0xB9 || (vk >= 0xC1 && vk <= 0xDA) || vk == 0xE0 ||
         vk == 0xE8;
}

struct Punctuation {
  uint32_t vk;
  char plain, shifted;  // 0: nothing
};

// The characters of the punctuation keys and of the digits with Shift.
const Punctuation japanesePunctuation[] = {
    {0xBD, '-', '='}, {0xDE, '^', '~'}, {0xDC, '\\', '|'}, {0xC0, '@', '`'}, {0xDB, '[', '{'}, {0xBB, ';', '+'},
    {0xBA, ':', '*'}, {0xDD, ']', '}'}, {0xBC, ',', '<'},  {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xE2, '\\', '_'},
};
const char japaneseShiftedDigits[] = {0, '!', '"', '#', '$', '%', '&', '\'', '(', ')'};

const Punctuation usPunctuation[] = {
    {0xBD, '-', '_'},  {0xBB, '=', '+'}, {0xDB, '[', '{'}, {0xDD, ']', '}'}, {0xDC, '\\', '|'}, {0xBA, ';', ':'},
    {0xDE, '\'', '"'}, {0xC0, '`', '~'}, {0xBC, ',', '<'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
};
const char usShiftedDigits[] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};

bool japanese(const TypedText& text) { return std::strcmp(text.layout->name, "jp") == 0; }

// The character of a key in the layout, 0 for none.
char characterOf(const TypedText& text, uint32_t vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift != text.capsLock ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9')
    return shift ? (japanese(text) ? japaneseShiftedDigits : usShiftedDigits)[vk - '0'] : static_cast<char>(vk);
  if (vk == vkSpace) return ' ';
  if (vk >= 0x60 && vk <= 0x69) return static_cast<char>('0' + vk - 0x60);  // the keypad's, Num Lock on
  switch (vk) {
    case 0x6A:
      return '*';
    case 0x6B:
      return '+';
    case 0x6D:
      return '-';
    case 0x6E:
      return '.';
    case 0x6F:
      return '/';
  }
  const Punctuation* begin = japanese(text) ? std::begin(japanesePunctuation) : std::begin(usPunctuation);
  const Punctuation* end = japanese(text) ? std::end(japanesePunctuation) : std::end(usPunctuation);
  for (const Punctuation* p = begin; p != end; ++p)
    if (p->vk == vk) return shift ? p->shifted : p->plain;
  return 0;
}

// A key's <name>: the layout's name, capitalized as a key cap spells it.
std::string keyName(const TypedText& text, uint32_t vk) {
  static const struct {
    const char* name;
    const char* shown;
  } spelled[] = {{"pageup", "PageUp"},         {"pagedown", "PageDown"},     {"printscreen", "PrintScreen"},
                 {"scrolllock", "ScrollLock"}, {"numlock", "NumLock"},       {"numenter", "NumEnter"},
                 {"volumemute", "VolumeMute"}, {"volumedown", "VolumeDown"}, {"volumeup", "VolumeUp"},
                 {"nexttrack", "NextTrack"},   {"prevtrack", "PrevTrack"},   {"mediastop", "MediaStop"},
                 {"playpause", "PlayPause"}};
  if (vk == vkSpace) return "<Space>";
  const KeyName* key = findKeyByVk(*text.layout, vk);
  if (!key) {
    char code[16];
    std::snprintf(code, sizeof code, "<vk 0x%x>", static_cast<unsigned>(vk));
    return code;
  }
  for (const auto& s : spelled)
    if (std::strcmp(s.name, key->name) == 0) return std::string("<") + s.shown + ">";
  std::string name = key->name;
  if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return "<" + name + ">";
}

bool held(const TypedText& text, bool (*kind)(uint32_t)) {
  return std::any_of(text.down.begin(), text.down.end(), kind);
}

void add(TypedText& text, std::string entry, bool erasable) {
  text.entries.push_back(std::move(entry));
  text.erasable.push_back(erasable);
}

bool composing(const TypedText& text) { return text.kana && text.imeOpen; }

// What the IME had pending, as letters: another key ends the composition.
void endKana(TypedText& text) {
  for (std::string& letter : endComposition(text.composer)) add(text, std::move(letter), true);
}

void addCharacter(TypedText& text, uint32_t c) {
  if (c < 0x20 || c == 0x7F) {
    char code[16];
    std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
    return add(text, code, false);
  }
  std::string entry;
  appendUtf8(entry, c);
  add(text, entry, true);
}

// A UTF-16 unit typed as a character: a surrogate pair is one character, an
// unpaired surrogate U+FFFD.
void typeUnit(TypedText& text, uint16_t unit) {
  if (text.highSurrogate) {
    const uint16_t high = text.highSurrogate;
    text.highSurrogate = 0;
    if (unit >= 0xDC00 && unit < 0xE000)
      return addCharacter(text, 0x10000 + ((high - 0xD800u) << 10) + (unit - 0xDC00u));
    addCharacter(text, 0xFFFD);
  }
  if (unit >= 0xD800 && unit < 0xDC00) {
    text.highSurrogate = unit;
    return;
  }
  addCharacter(text, unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
}

// The virtual key that an input gives in the layout. On a Japanese layout
// the Caps Lock key is 英数 unless Shift is held.
uint32_t virtualKeyOf(const TypedText& text, const KeyInput& input) {
  if (!(input.dwFlags & keyEventScanCode)) {
    // Shift, Ctrl and Alt without a side are the left ones.
    if (input.wVk >= 0x10 && input.wVk <= 0x12) return 0xA0 + 2u * (input.wVk - 0x10u);
    return input.wVk;
  }
  const uint32_t scan = input.wScan | (input.dwFlags & keyEventExtendedKey ? 0xE000u : 0u);
  if (scan == 0x3A && japanese(text)) return held(text, isShift) ? vkCapsLock : vkEisu;
  const KeyName* key = findKeyByScan(*text.layout, scan);
  return key ? key->vkCode : 0;
}

void pressKey(TypedText& text, uint32_t vk) {
  if (vk == vkCapsLock) {
    text.capsLock = !text.capsLock;
    return;
  }
  if (vk == 0 || unassigned(vk)) return;
  const bool shift = held(text, isShift);
  std::string prefix;
  if (held(text, isWin)) prefix += "s-";
  if (held(text, isAlt)) prefix += "M-";
  if (held(text, isCtrl)) prefix += "^";
  const char c = characterOf(text, vk, shift);
  if (c && prefix.empty() && composing(text) && composesRomaji(c)) {
    for (std::string& kana : composeRomaji(text.composer, c)) add(text, std::move(kana), true);
    return;
  }
  if (vk == vkBackspace && prefix.empty() && !shift && erasePendingRomaji(text.composer)) return;
  endKana(text);
  if (c && !(c == ' ' && !prefix.empty())) return add(text, prefix + c, prefix.empty());
  if (vk == vkBackspace && prefix.empty() && !shift) {
    if (!text.entries.empty() && text.erasable.back()) {
      text.entries.pop_back();
      text.erasable.pop_back();
    } else {
      add(text, "<Backspace>", false);
    }
    return;
  }
  if (characterOf(text, vk, false) && !(vk == vkSpace && !prefix.empty())) return;  // no character with Shift
  const bool plain = prefix.empty() && !shift;
  add(text, prefix + (shift ? "S-" : "") + keyName(text, vk), plain && (vk == vkEnter || vk == vkTab));
}

}  // namespace

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

TypedText startTypedText(const KeyLayout& layout) {
  TypedText text;
  text.layout = &layout;
  return text;
}

void typeKeyInput(TypedText& text, const KeyInput& input) {
  const bool up = input.dwFlags & keyEventKeyUp;
  if (input.dwFlags & keyEventUnicode) {
    text.loneCandidate = 0;
    if (!up) endKana(text);
    if (!up) typeUnit(text, input.wScan);
    return;
  }
  const uint32_t vk = virtualKeyOf(text, input);
  const auto found = std::find(text.down.begin(), text.down.end(), vk);
  const bool lone = text.loneCandidate == vk && vk != 0;
  const bool again = !up && (isAlt(vk) || isWin(vk)) && found != text.down.end();  // a repeat: as before it
  if (!again) text.loneCandidate = !up && (isAlt(vk) || isWin(vk)) ? vk : 0;
  if (up) {
    if (found != text.down.end()) text.down.erase(found);
    if (lone) add(text, isAlt(vk) ? "<Alt>" : "<Win>", false);
    return;
  }
  if (isModifier(vk)) {
    if (found == text.down.end()) text.down.push_back(vk);
    return;
  }
  pressKey(text, vk);
}

// The modifiers held, as a chord writes them, Shift with them.
static std::string modifierPrefix(const TypedText& text) {
  std::string prefix;
  if (held(text, isWin)) prefix += "s-";
  if (held(text, isAlt)) prefix += "M-";
  if (held(text, isCtrl)) prefix += "^";
  if (held(text, isShift)) prefix += "S-";
  return prefix;
}

void typeMouseInput(TypedText& text, const MouseInput& input) {
  const KeyInput button = buttonKeyInput(input);
  text.loneCandidate = 0;  // the Alt or Win key held is used with the mouse
  const char* what = nullptr;
  if (input.dwFlags & mouseEventWheel)
    what = static_cast<int32_t>(input.mouseData) > 0 ? "wheelup" : "wheeldown";
  else if (input.dwFlags & mouseEventHWheel)
    what = static_cast<int32_t>(input.mouseData) > 0 ? "wheelright" : "wheelleft";
  else if (button.wVk && !(button.dwFlags & keyEventKeyUp))
    what = button.wVk == 0x01   ? "click"
           : button.wVk == 0x02 ? "rclick"
           : button.wVk == 0x04 ? "mclick"
           : button.wVk == 0x05 ? "x1click"
                                : "x2click";
  if (what) add(text, modifierPrefix(text) + what, false);
}

void typeImeOpen(TypedText& text, bool open) {
  setTypedImeOpen(text, open);
  add(text, open ? "<ime on>" : "<ime off>", false);
}

void setTypedImeOpen(TypedText& text, bool open) {
  if (!open) endKana(text);
  text.imeOpen = open;
}

void typeImeMode(TypedText& text, uint32_t mode) {
  char entry[32];
  std::snprintf(entry, sizeof entry, "<ime mode 0x%x>", static_cast<unsigned>(mode));
  add(text, entry, false);
}

std::string typedString(const TypedText& text) {
  std::string out;
  for (const std::string& entry : text.entries) out += entry;
  out += text.composer.pending;
  if (text.highSurrogate) appendUtf8(out, 0xFFFD);
  return out;
}
