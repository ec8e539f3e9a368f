#include "sim/kana_composer.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/keynames.h"
#include "sim/typed_text.h"
#include "synthesis/keyinput.h"

namespace {

// The romaji typed one character at a time, and what the IME shows: the
// kana composed, then what is still pending.
std::string composed(const std::string& romaji) {
  KanaComposer composer;
  std::string out;
  for (char c : romaji)
    for (const std::string& piece : composeRomaji(composer, c)) out += piece;
  return out + "|" + composer.pending;
}

const struct {
  const char* romaji;
  const char* shown;
} compositions[] = {
    {"kana", "かな|"},
    {"sitihu", "しちふ|"},  // the kunrei spellings
    {"shichifutsu", "しちふつ|"},
    {"kya", "きゃ|"},
    {"ja", "じゃ|"},
    {"lalilulelo", "ぁぃぅぇぉ|"},
    {"xaxtu", "ぁっ|"},
    {"lyaltultsulwa", "ゃっっゎ|"},
    {"nn", "ん|"},
    {"nnna", "んな|"},
    {"kanji", "かんじ|"},  // n before a consonant
    {"n", "|n"},           // n waits: na, nya or nn may follow
    {"ny", "|ny"},
    {"kitte", "きって|"},  // a doubled consonant
    {"k", "|k"},
    {"q", "|q"},
    {"-,./[]", "ー、。・「」|"},
    {"n,", "ん、|"},
    {"vu", "ゔ|"},
    {"wo", "を|"},
    {"bgm", "bg|m"},  // no spelling begins bg or gm: b and g stay letters
    {"tsa", "つぁ|"},
    {"lz", "l|z"},
};

TEST(KanaComposer, ComposesWhatTheImeComposes) {
  for (const auto& c : compositions) EXPECT_EQ(c.shown, composed(c.romaji)) << c.romaji;
}

TEST(KanaComposer, EndAndErase) {
  KanaComposer composer;
  composeRomaji(composer, 'k');
  composeRomaji(composer, 'y');
  EXPECT_TRUE(erasePendingRomaji(composer));
  EXPECT_EQ("k", composer.pending);
  const auto ended = endComposition(composer);
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ("k", ended[0]);
  EXPECT_FALSE(erasePendingRomaji(composer));
  EXPECT_FALSE(composesRomaji('A'));
  EXPECT_FALSE(composesRomaji('1'));
  EXPECT_FALSE(composesRomaji('\0'));
  EXPECT_TRUE(composesRomaji('/'));
}

// Keys sent into a text that composes kana, the IME open or closed between them.
struct Typing {
  TypedText text = startTypedText(japaneseLayout());
  Typing() { text.kana = true; }
  Typing& open(bool open) {
    setTypedImeOpen(text, open);
    return *this;
  }
  Typing& tap(uint32_t vk) {
    typeKeyInput(text, encodeKeyInput(KeyInputKind::virtualKey, vk, false));
    typeKeyInput(text, encodeKeyInput(KeyInputKind::virtualKey, vk, true));
    return *this;
  }
  Typing& type(const char* letters) {
    for (const char* c = letters; *c; ++c) tap(static_cast<uint32_t>(*c >= 'a' ? *c - 'a' + 'A' : *c));
    return *this;
  }
};

TEST(KanaComposer, InTheTypedText) {
  EXPECT_EQ("かな", typedString(Typing().open(true).type("kana").text));
  EXPECT_EQ("kana", typedString(Typing().type("kana").text)) << "the IME closed";
  EXPECT_EQ("かn", typedString(Typing().open(true).type("kan").text)) << "n still pending";
  EXPECT_EQ("かk<Enter>", typedString(Typing().open(true).type("kak").tap(0x0D).text)) << "another key ends it";
  EXPECT_EQ("かki", typedString(Typing().open(true).type("kak").open(false).type("i").text))
      << "closing the IME ends it";
  EXPECT_EQ("か", typedString(Typing().open(true).type("kak").tap(0x08).text)) << "Backspace erases the k";
  EXPECT_EQ("か", typedString(Typing().open(true).type("kaki").tap(0x08).text)) << "and a kana";
  EXPECT_EQ("ー、。・", typedString(Typing().open(true).tap(0xBD).tap(0xBC).tap(0xBE).tap(0xBF).text));
  TypedText shifted = Typing().open(true).text;
  typeKeyInput(shifted, encodeKeyInput(KeyInputKind::virtualKey, 0xA0, false));
  typeKeyInput(shifted, encodeKeyInput(KeyInputKind::virtualKey, 'A', false));
  EXPECT_EQ("A", typedString(shifted)) << "a capital is no romaji";
}

}  // namespace
