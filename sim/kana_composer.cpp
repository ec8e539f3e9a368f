#include "sim/kana_composer.h"

#include <cstring>
#include <map>

namespace {

// The spellings of a row: its consonant and the kana of a, i, u, e, o (an
// empty one: no such spelling), and those with y (kya, kyi, kyu, kye, kyo).
struct Row {
  const char* consonant;
  const char* kana[5];
};

const Row rows[] = {
    {"", {"あ", "い", "う", "え", "お"}},
    {"k", {"か", "き", "く", "け", "こ"}},
    {"g", {"が", "ぎ", "ぐ", "げ", "ご"}},
    {"s", {"さ", "し", "す", "せ", "そ"}},
    {"z", {"ざ", "じ", "ず", "ぜ", "ぞ"}},
    {"t", {"た", "ち", "つ", "て", "と"}},
    {"d", {"だ", "ぢ", "づ", "で", "ど"}},
    {"n", {"な", "に", "ぬ", "ね", "の"}},
    {"h", {"は", "ひ", "ふ", "へ", "ほ"}},
    {"b", {"ば", "び", "ぶ", "べ", "ぼ"}},
    {"p", {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ"}},
    {"m", {"ま", "み", "む", "め", "も"}},
    {"y", {"や", "い", "ゆ", "いぇ", "よ"}},
    {"r", {"ら", "り", "る", "れ", "ろ"}},
    {"w", {"わ", "うぃ", "う", "うぇ", "を"}},
    {"v", {"ゔぁ", "ゔぃ", "ゔ", "ゔぇ", "ゔぉ"}},
    {"l", {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"}},
    {"x", {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"}},
    {"c", {"か", "し", "く", "せ", "こ"}},
    {"f", {"ふぁ", "ふぃ", "ふ", "ふぇ", "ふぉ"}},
    {"j", {"じゃ", "じ", "じゅ", "じぇ", "じょ"}},
    {"sh", {"しゃ", "し", "しゅ", "しぇ", "しょ"}},
    {"ch", {"ちゃ", "ち", "ちゅ", "ちぇ", "ちょ"}},
    {"ts", {"つぁ", "つぃ", "つ", "つぇ", "つぉ"}},
    {"th", {"てゃ", "てぃ", "てゅ", "てぇ", "てょ"}},
    {"dh", {"でゃ", "でぃ", "でゅ", "でぇ", "でょ"}},
    {"q", {"くぁ", "くぃ", "く", "くぇ", "くぉ"}},
};

// The rows whose consonant takes y before the vowel, and the kana before the small one.
const struct {
  const char* consonant;
  const char* kana;
} yRows[] = {{"k", "き"}, {"g", "ぎ"}, {"s", "し"}, {"z", "じ"}, {"t", "ち"}, {"c", "ち"}, {"d", "ぢ"},
             {"n", "に"}, {"h", "ひ"}, {"b", "び"}, {"p", "ぴ"}, {"m", "み"}, {"r", "り"}, {"j", "じ"}};
const char* const smallY[5] = {"ゃ", "ぃ", "ゅ", "ぇ", "ょ"};

const char vowels[] = "aiueo";

std::map<std::string, std::string> buildTable() {
  std::map<std::string, std::string> table;
  for (const Row& row : rows)
    for (int v = 0; v < 5; ++v) table[std::string(row.consonant) + vowels[v]] = row.kana[v];
  for (const auto& row : yRows)
    for (int v = 0; v < 5; ++v)
      table[std::string(row.consonant) + "y" + vowels[v]] = std::string(row.kana) + smallY[v];
  for (const char* small : {"l", "x"}) {
    const std::string s = small;
    table[s + "ya"] = "ゃ";
    table[s + "yu"] = "ゅ";
    table[s + "yo"] = "ょ";
    table[s + "tu"] = "っ";
    table[s + "tsu"] = "っ";
    table[s + "wa"] = "ゎ";
  }
  table["nn"] = "ん";
  table["-"] = "ー";
  table[","] = "、";
  table["."] = "。";
  table["/"] = "・";
  table["["] = "「";
  table["]"] = "」";
  return table;
}

const std::map<std::string, std::string>& table() {
  static const std::map<std::string, std::string> built = buildTable();
  return built;
}

// Whether some spelling is longer than text and begins with it.
bool beginsLonger(const std::string& text) {
  for (auto it = table().upper_bound(text); it != table().end() && it->first.compare(0, text.size(), text) == 0;
       ++it)
    if (it->first.size() > text.size()) return true;
  return false;
}

bool isVowel(char c) { return std::strchr(vowels, c) != nullptr; }

// Takes what the pending romaji completes; what may still grow stays.
void settle(KanaComposer& composer, std::vector<std::string>& out) {
  std::string& p = composer.pending;
  while (!p.empty()) {
    const auto exact = table().find(p);
    const bool longer = beginsLonger(p);
    if (exact != table().end() && !longer) {
      out.push_back(exact->second);
      p.clear();
      return;
    }
    if (longer) return;
    // No spelling begins with it: its first letter goes, as ん before a
    // consonant, as っ doubled, else as itself.
    const char first = p[0];
    if (first == 'n' && p.size() > 1)
      out.push_back("ん");
    else if (p.size() > 1 && p[1] == first && first >= 'a' && first <= 'z' && !isVowel(first))
      out.push_back("っ");
    else
      out.push_back(std::string(1, first));
    p.erase(0, 1);
  }
}

}  // namespace

bool composesRomaji(char c) { return (c >= 'a' && c <= 'z') || (c != 0 && std::strchr("-,./[]", c) != nullptr); }

std::vector<std::string> composeRomaji(KanaComposer& composer, char c) {
  std::vector<std::string> out;
  composer.pending += c;
  settle(composer, out);
  return out;
}

std::vector<std::string> endComposition(KanaComposer& composer) {
  std::vector<std::string> out;
  for (char c : composer.pending) out.push_back(std::string(1, c));
  composer.pending.clear();
  return out;
}

bool erasePendingRomaji(KanaComposer& composer) {
  if (composer.pending.empty()) return false;
  composer.pending.pop_back();
  return true;
}
