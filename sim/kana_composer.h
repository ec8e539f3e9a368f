#ifndef TOLVANE_SIM_KANA_COMPOSER_H
#define TOLVANE_SIM_KANA_COMPOSER_H

// What a Japanese IME composes, kana by kana, from the romaji typed into it
// while it is open (tolvane-sim --text --kana): the default romaji table that
// the common IMEs share, both spellings of each kana (si and shi, tu and
// tsu, la and xa), a doubled consonant as っ, n before a consonant as ん,
// and the marks - , . / [ ] as ー、。・「」. A letter that begins no
// spelling stays a letter. Conversion to kanji is not modelled.

#include <string>
#include <vector>

struct KanaComposer {
  std::string pending;  // the romaji typed that no kana has taken yet
};

// Whether the IME composes the character (a lower-case letter or one of its marks).
bool composesRomaji(char c);
// One character typed: what it completes, each a kana (UTF-8) or a letter
// that begins no spelling, in order.
std::vector<std::string> composeRomaji(KanaComposer& composer, char c);
// The composition ends (another key, the IME closed): what is pending, a
// letter each.
std::vector<std::string> endComposition(KanaComposer& composer);
// Backspace: the last pending letter erased; false when none is pending.
bool erasePendingRomaji(KanaComposer& composer);

#endif
