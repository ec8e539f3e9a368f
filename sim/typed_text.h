#ifndef TOLVANE_SIM_TYPED_TEXT_H
#define TOLVANE_SIM_TYPED_TEXT_H

// What a user would see typed in a text field from what a script sends, on
// one line: the characters of the keys, with Shift and Caps Lock applied in
// the keyboard's layout; Backspace erases what it follows. A key pressed with
// Ctrl, Alt or Win held is a chord, written ^c, M-x and s-x (s-M-^x for all
// three); other keys are written by name, <Enter>, <Left>, and so are the
// script's IME requests, <ime on>, <ime off>, <ime mode 0x19>; an Alt or Win
// key pressed and released with nothing between is <Alt> or <Win>, the menu
// bar or the Start menu that it opens. The IME's
// conversion is not modelled: a letter is a letter with the IME open too,
// unless the text composes kana (sim/kana_composer.h): then, while the IME
// is open, the romaji typed come out as the kana the IME composes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sim/kana_composer.h"
#include "sim/keynames.h"

struct TypedText {
  const KeyLayout* layout = nullptr;
  // One entry each: a character, or a key's or request's <name>. Backspace
  // erases the last entry when it is a character, <Enter> or <Tab>.
  std::vector<std::string> entries;
  std::vector<bool> erasable;
  std::vector<uint32_t> down;  // the virtual keys sent down and not up
  bool capsLock = false;
  uint32_t loneCandidate = 0;  // an Alt or Win key pressed last, with nothing sent since
  uint16_t highSurrogate = 0;  // a UTF-16 unit waiting for its pair
  bool kana = false;           // --kana: romaji typed into the open IME compose kana
  bool imeOpen = false;
  KanaComposer composer;
};

TypedText startTypedText(const KeyLayout& layout);
void typeKeyInput(TypedText& text, const KeyInput& input);
// A click is written with the modifiers held, as a chord is: click, ^click,
// S-click, M-rclick (rclick, mclick, x1click and x2click for the others); a
// wheel's turn likewise, wheelup, ^wheeldown, wheelleft, wheelright. A move
// of the pointer types nothing.
void typeMouseInput(TypedText& text, const MouseInput& input);
void typeImeOpen(TypedText& text, bool open);
// The IME's state as the next key finds it; closed, it ends the composition.
void setTypedImeOpen(TypedText& text, bool open);
void typeImeMode(TypedText& text, uint32_t mode);
std::string typedString(const TypedText& text);

// A code point appended in UTF-8.
void appendUtf8(std::string& out, uint32_t c);

#endif
