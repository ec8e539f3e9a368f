#include "sim/typed_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "synthesis/keyinput.h"

namespace {

// What a script sends, as tokens: +v41 a press of the virtual key 0x41, -s1d
// a release of the scan code 0x1d (e01d for the extended one), +u263a a press
// of a UTF-16 unit.
TypedText typed(const KeyLayout& layout, const std::string& inputs) {
  TypedText text = startTypedText(layout);
  std::istringstream tokens(inputs);
  std::string token;
  while (tokens >> token) {
    const bool up = token[0] == '-';
    const KeyInputKind kind = token[1] == 'v'   ? KeyInputKind::virtualKey
                              : token[1] == 's' ? KeyInputKind::scanCode
                                                : KeyInputKind::unicode;
    typeKeyInput(text, encodeKeyInput(kind, std::stoll(token.substr(2), nullptr, 16), up));
  }
  return text;
}

// A tap of each virtual key, in order.
std::string taps(const std::string& codes) {
  std::istringstream in(codes);
  std::string code, out;
  while (in >> code) out += " +v" + code + " -v" + code;
  return out;
}

struct TextCase {
  const char* label;
  const KeyLayout& (*layout)();
  std::string inputs;
  const char* text;
};

const TextCase textCases[] = {
    {"letters and digits", japaneseLayout, taps("48 49 20 31 30"), "hi 10"},
    {"Shift by virtual key or scan code", japaneseLayout, "+va0 +v41 -v41 -va0 +s36 +s1e -s1e -s36 +v41", "AAa"},
    {"Shift on the digits, Japanese", japaneseLayout, "+va1" + taps("31 32 37 30") + " -va1", "!\"'"},
    {"Shift on the digits, US", usLayout, "+va1" + taps("31 32 37 30") + " -va1", "!@&)"},
    {"punctuation, Japanese", japaneseLayout, taps("bd de c0 db bb ba dd dc e2"), "-^@[;:]\\\\"},
    {"punctuation with Shift, Japanese", japaneseLayout, "+v10" + taps("bd de c0 bb ba e2") + " -v10", "=~`+*_"},
    {"punctuation, US", usLayout, taps("bd bb db dd dc ba de c0 bc be bf"), "-=[]\\;'`,./"},
    {"punctuation with Shift, US", usLayout, "+v10" + taps("bd bb ba de c0 bf") + " -v10", "_+:\"~?"},
    {"the same scan code, another key per layout", usLayout, "+s28 -s28 +s1a -s1a", "'["},
    {"the keypad with Num Lock on", japaneseLayout, taps("60 69 6a 6b 6d 6e 6f"), "09*+-./"},
    {"Caps Lock flips the letters only", usLayout, taps("14") + taps("41 31") + " +va0" + taps("41") + " -va0",
     "A1a"},
    {"Caps Lock twice is off", usLayout, taps("14 14 41"), "a"},
    {"the Japanese Caps Lock key is 英数 without Shift", japaneseLayout, "+s3a -s3a +v41 -v41", "<Eisu>a"},
    {"and Caps Lock with it", japaneseLayout, "+s2a +s3a -s3a -s2a +v41 -v41", "A"},
    {"Backspace erases a character, <Enter> and <Tab>", japaneseLayout, taps("41 42 0d 09 08 08 08"), "a"},
    {"Backspace with nothing before it", japaneseLayout, taps("08 41 25 08"), "<Backspace>a<Left><Backspace>"},
    {"a chord is no character to erase", japaneseLayout, "+va2 +v43 -v43 -va2" + taps("08"), "^c<Backspace>"},
    {"chords", japaneseLayout, "+va2 +v43 -v43 -va2 +va4 +v58 -v58 -va4 +v5b +v45 -v45 -v5b", "^cM-xs-e"},
    {"all three, in one order", japaneseLayout, "+va3 +va5 +v5c +v58 -v58 -v5c -va5 -va3", "s-M-^x"},
    {"a chord takes Shift into its character", japaneseLayout, "+va2 +va0 +v43 -v43 -va0 -va2", "^C"},
    {"named keys take Shift as S-", japaneseLayout, "+va2 +va0 +v25 -v25 -va0 -va2 +va0 +v09 -v09 -va0",
     "^S-<Left>S-<Tab>"},
    {"space in a chord", japaneseLayout, "+va2 +v20 -v20 -va2", "^<Space>"},
    {"keys by name", japaneseLayout, taps("0d 1b 2e 21 70 1c f3"), "<Enter><Esc><Delete><PageUp><F1><Henkan><Zenkaku>"},
    {"a key of no name", japaneseLayout, taps("ff"), "<vk 0xff>"},
    {"the mask key and Shift alone type nothing", japaneseLayout, taps("e8 a0 a3") + " +va4 +ve8 -ve8 -va4", ""},
    {"a lone Alt or Win opens a menu", japaneseLayout, taps("a4") + " +s38 +s38 -s38 +se05b -se05b" + taps("5c"),
     "<Alt><Alt><Win><Win>"},
    {"no lone tap with a character between", japaneseLayout, "+va4 +u41 -u41 -va4", "A"},
    {"a repeat is another character", japaneseLayout, "+v41 +v41 +v41 -v41", "aaa"},
    {"a release of a key never pressed", japaneseLayout, "-va0 +v41 -v41", "a"},
    {"characters", japaneseLayout, "+u2192 -u2192 +ue9 -ue9", "→é"},
    {"a surrogate pair", japaneseLayout, "+ud83d -ud83d +ude00 -ude00", "😀"},
    {"unpaired surrogates", japaneseLayout, "+ud83d -ud83d +u41 -u41 +ude00", "\xEF\xBF\xBD" "A\xEF\xBF\xBD"},
    {"a control character", japaneseLayout, "+ua -ua", "<U+000A>"},
};

TEST(TypedText, FromWhatIsSent) {
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, typedString(typed(c.layout(), c.inputs)));
  }
}

TEST(TypedText, ImeRequestsByName) {
  TypedText text = typed(japaneseLayout(), taps("41"));
  typeImeOpen(text, true);
  typeImeMode(text, 0x19);
  typeKeyInput(text, encodeKeyInput(KeyInputKind::virtualKey, 0x08, false));  // not erased
  typeImeOpen(text, false);
  EXPECT_EQ("a<ime on><ime mode 0x19><Backspace><ime off>", typedString(text));
}

}  // namespace
