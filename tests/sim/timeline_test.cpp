#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "sim/keynames.h"
#include "sim/timeline.h"

namespace {

// "AT press|release|ime-on|ime-off VK SC [ext]", hex without 0x, one per event.
std::string render(const Timeline& timeline) {
  static const char* const actions[] = {"press", "release", "ime-on", "ime-off"};
  std::string out;
  char line[64];
  for (const TimelineEvent& e : timeline.events) {
    std::snprintf(line, sizeof line, "%llu %s %x %x%s\n", static_cast<unsigned long long>(e.at),
                  actions[static_cast<int>(e.action)], e.vkCode, e.scanCode, e.extended ? " ext" : "");
    out += line;
  }
  return out;
}

struct ValidCase {
  const char* label;
  const char* text;
  const char* events;
  uint64_t end;
};

const ValidCase validCases[] = {
    {"empty", "", "", 0},
    {"comments and blanks only", "  # d:a\n\t\r\n#", "", 0},
    {"press, time, release", "d:a t:30 u:a", "0 press 41 1e\n30 release 41 1e\n", 30},
    {"names and prefixes ignore case", "D:A T:5 U:Enter", "0 press 41 1e\n5 release d 1c\n", 5},
    {"extended key", "d:rctrl u:rctrl", "0 press a3 1d ext\n0 release a3 1d ext\n", 0},
    {"Japanese keys", "d:muhenkan d:henkan d:kana d:zenkaku d:eisu d:capslock",
     "0 press 1d 7b\n0 press 1c 79\n0 press f2 70\n0 press f3 29\n0 press f0 3a\n0 press 14 3a\n", 0},
    {"punctuation of the Japanese layout", "d:yen d:ro d:colon d:at",
     "0 press dc 7d\n0 press e2 73\n0 press ba 28\n0 press c0 1a\n", 0},
    {"vk: takes the named key's scan code", "d:vk:0x41 d:VK:0XA3", "0 press 41 1e\n0 press a3 1d ext\n", 0},
    {"vk: of no named key has scan code 0", "d:vk:0xff u:vk:0x7", "0 press ff 0\n0 release 7 0\n", 0},
    {"sc: takes the named key's virtual key", "d:sc:0xe01d d:sc:0x7b d:sc:0x3a",
     "0 press a3 1d ext\n0 press 1d 7b\n0 press 14 3a\n", 0},
    {"sc: of no named key has virtual key 0", "d:sc:0x2000 d:sc:0xe000 d:sc:0x5f",
     "0 press 0 2000\n0 press 0 0 ext\n0 press 0 5f\n", 0},
    {"vk:sc: takes both codes as given", "d:vk:0x41:sc:0x0 u:VK:0x41:SC:0X0 d:vk:0xa3:sc:0xe01d",
     "0 press 41 0\n0 release 41 0\n0 press a3 1d ext\n", 0},
    {"char: is VK_PACKET with the unit as its scan code", "d:char:U+00E9 u:char:u+3042 d:char:U+E01D",
     "0 press e7 e9\n0 release e7 3042\n0 press e7 e01d\n", 0},
    {"a comment ends a token", "d:a#comment\n\tu:a # x\r\nt:1#", "0 press 41 1e\n0 release 41 1e\n", 1},
    {"IME switches", "ime:on t:2 IME:OFF", "0 ime-on 0 0\n2 ime-off 0 0\n", 2},
    {"time adds up past 2^32", "t:4294967295 t:4294967295 d:a t:0 t:007", "8589934590 press 41 1e\n", 8589934597},
    {"trailing time counts for the end", "d:a t:10", "0 press 41 1e\n", 10},
    {"a repeating key until its release", "r:a:100:30 t:200 u:a",
     "0 press 41 1e\n100 press 41 1e\n130 press 41 1e\n160 press 41 1e\n190 press 41 1e\n200 release 41 1e\n",
     200},
    {"no repeat at the moment of the release", "r:a:100:50 t:200 u:a",
     "0 press 41 1e\n100 press 41 1e\n150 press 41 1e\n200 release 41 1e\n", 200},
    {"r:KEY repeats after 500 ms, every 33", "r:H t:600 u:h",
     "0 press 48 23\n500 press 48 23\n533 press 48 23\n566 press 48 23\n599 press 48 23\n600 release 48 23\n",
     600},
    {"another key's press ends the repeats for good", "r:a:10:10 t:25 d:b t:20 u:b u:a",
     "0 press 41 1e\n10 press 41 1e\n20 press 41 1e\n25 press 42 30\n45 release 42 30\n45 release 41 1e\n", 45},
    {"another key's release does not", "d:b r:a:10:10 t:15 u:b t:10 u:a",
     "0 press 42 30\n0 press 41 1e\n10 press 41 1e\n15 release 42 30\n20 press 41 1e\n25 release 41 1e\n", 25},
    {"the next r: takes the repeating over", "r:a:5:5 t:7 r:b:2:10 t:13",
     "0 press 41 1e\n5 press 41 1e\n7 press 42 30\n9 press 42 30\n19 press 42 30\n", 20},
    {"repeats go on to the end, and past an IME switch", "r:a:5:5 t:5 ime:on t:6",
     "0 press 41 1e\n5 ime-on 0 0\n5 press 41 1e\n10 press 41 1e\n", 11},
    {"r: with vk: and sc:", "r:vk:0x41:1:1 t:2 r:sc:0xe01d:1:2 t:4",
     "0 press 41 1e\n1 press 41 1e\n2 press a3 1d ext\n3 press a3 1d ext\n5 press a3 1d ext\n", 6},
};

TEST(TimelineParse, ValidTimelines) {
  for (const ValidCase& c : validCases) {
    SCOPED_TRACE(c.label);
    const Timeline timeline = parseTimeline(c.text);
    ASSERT_TRUE(timeline.ok) << describeTimelineError(timeline.error);
    EXPECT_EQ(c.events, render(timeline));
    EXPECT_EQ(c.end, timeline.end);
  }
}

struct ErrorCase {
  const char* text;
  size_t line;
  size_t column;
  const char* token;
  const char* reason;
};

const ErrorCase errorCases[] = {
    {"d:foo", 1, 1, "d:foo", "no key has this name in the jp layout"},
    {"d:a t:30 u:foo", 1, 10, "u:foo", "no key has this name in the jp layout"},
    {"d:a\n\n  x  d:b", 3, 3, "x", "not d:KEY, u:KEY, t:MS, ime:on, ime:off, wheel:DELTA or move:X,Y"},
    {"# d:nothing\r\n\td:", 2, 2, "d:", "a key name must follow"},
    {"t:", 1, 1, "t:", "t: takes a whole number of milliseconds"},
    {"t:-1", 1, 1, "t:-1", "t: takes a whole number of milliseconds"},
    {"t:1.5", 1, 1, "t:1.5", "t: takes a whole number of milliseconds"},
    {"t:4294967296", 1, 1, "t:4294967296", "t: takes at most 4294967295 milliseconds"},
    {"t:99999999999999999999999", 1, 1, "t:99999999999999999999999", "t: takes at most 4294967295 milliseconds"},
    {"d:vk:0x", 1, 1, "d:vk:0x", "vk: takes 0x and one or two hex digits"},
    {"d:vk:0x100", 1, 1, "d:vk:0x100", "vk: takes 0x and one or two hex digits"},
    {"d:vk:41", 1, 1, "d:vk:41", "vk: takes 0x and one or two hex digits"},
    {"u:sc:0x12345", 1, 1, "u:sc:0x12345", "sc: takes 0x and one to four hex digits"},
    {"u:sc:0xg", 1, 1, "u:sc:0xg", "sc: takes 0x and one to four hex digits"},
    {"d:vk:0x41:sc:", 1, 1, "d:vk:0x41:sc:", "vk:0xNN:sc:0xNNNN takes both codes in hex"},
    {"d:vk:0x41:0x1e", 1, 1, "d:vk:0x41:0x1e", "vk:0xNN:sc:0xNNNN takes both codes in hex"},
    {"d:char:00E9", 1, 1, "d:char:00E9", "char: takes U+ and one to four hex digits"},
    {"d:char:U+12345", 1, 1, "d:char:U+12345", "char: takes U+ and one to four hex digits"},
    {"ime:maybe", 1, 1, "ime:maybe", "not d:KEY, u:KEY, t:MS, ime:on, ime:off, wheel:DELTA or move:X,Y"},
    {"da", 1, 1, "da", "not d:KEY, u:KEY, t:MS, ime:on, ime:off, wheel:DELTA or move:X,Y"},
    {"x y", 1, 1, "x",
     "not d:KEY, u:KEY, t:MS, ime:on, ime:off, wheel:DELTA or move:X,Y"},  // the first error only
    {"r:foo", 1, 1, "r:foo", "no key has this name in the jp layout"},
    {"r:", 1, 1, "r:", "a key name must follow"},
    {"r:vk:0xzz", 1, 1, "r:vk:0xzz", "vk: takes 0x and one or two hex digits"},
    {"r:foo:10:10", 1, 1, "r:foo:10:10", "no key has this name in the jp layout"},
    {"r:a:500", 1, 1, "r:a:500", "r: takes KEY, or KEY:DELAY:EVERY in whole milliseconds"},
    {"r:a:10:x", 1, 1, "r:a:10:x", "r: takes KEY, or KEY:DELAY:EVERY in whole milliseconds"},
    {"r:vk:0x41:5", 1, 1, "r:vk:0x41:5", "r: takes KEY, or KEY:DELAY:EVERY in whole milliseconds"},
    {"r:a:0:30", 1, 1, "r:a:0:30", "r: takes a delay and an interval of 1 to 4294967295 milliseconds"},
    {"r:a:30:0", 1, 1, "r:a:30:0", "r: takes a delay and an interval of 1 to 4294967295 milliseconds"},
    {"r:a:1:4294967296", 1, 1, "r:a:1:4294967296",
     "r: takes a delay and an interval of 1 to 4294967295 milliseconds"},
    // Named at the r: that began the repeating, whichever token outgrew it.
    {"r:a:1:1 t:100002 d:b", 1, 1, "r:a:1:1", "the keys repeat more than 100000 times in the timeline"},
    {"r:a:1:50000 t:2\n  r:b:1:1 t:100001", 2, 3, "r:b:1:1",
     "the keys repeat more than 100000 times in the timeline"},
};

TEST(TimelineParse, ErrorsNameTheTokenAndItsPlace) {
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE(c.text);
    const Timeline timeline = parseTimeline(c.text);
    ASSERT_FALSE(timeline.ok);
    EXPECT_TRUE(timeline.events.empty());
    EXPECT_EQ(c.line, timeline.error.line);
    EXPECT_EQ(c.column, timeline.error.column);
    EXPECT_EQ(c.token, timeline.error.token);
    EXPECT_EQ(c.reason, timeline.error.reason);
  }
}

TEST(TimelineParse, ErrorTextShowsControlBytesEscaped) {
  const Timeline timeline = parseTimeline(std::string("t:1 d:\x01\"", 8));
  ASSERT_FALSE(timeline.ok);
  EXPECT_EQ("line 1, column 5: \"d:\\x01\\x22\": no key has this name in the jp layout",
            describeTimelineError(timeline.error));
}

TEST(TimelineParse, NulBytesAreNoSeparators) {
  const Timeline timeline = parseTimeline(std::string("d:a\0 u:a", 8));
  ASSERT_FALSE(timeline.ok);
  EXPECT_EQ(std::string("d:a\0", 4), timeline.error.token);
}

// A name written twice, or not in lower case, could never be found again.
TEST(KeyNames, AreUniqueAndLowerCase) {
  for (const KeyLayout* layout : {&japaneseLayout(), &usLayout()}) {
    SCOPED_TRACE(layout->name);
    std::set<std::string> seen;
    for (size_t i = 0; i < layout->count; ++i) {
      const std::string name = layout->keys[i].name;
      EXPECT_TRUE(seen.insert(name).second) << name;
      for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
      EXPECT_EQ(&layout->keys[i], findKeyByName(*layout, name));
    }
  }
}

// The keys of a guide's table, each row matched by row with the name, the
// virtual key and the scan code in its groups: every row names a key of the
// layout with its codes, once.
std::set<std::string> guideKeys(const std::string& path, const std::regex& row, const KeyLayout& layout) {
  std::set<std::string> listed;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open";
  std::stringstream text;
  text << file.rdbuf();
  const std::string guide = text.str();
  for (std::sregex_iterator i(guide.begin(), guide.end(), row), end; i != end; ++i) {
    const std::string name = (*i)[1];
    const KeyName* key = findKeyByName(layout, name);
    if (!key) {
      ADD_FAILURE() << name << " is no key of the layout";
      continue;
    }
    EXPECT_EQ(key->vkCode, std::stoul((*i)[2], nullptr, 16)) << name;
    EXPECT_EQ(key->scanCode, std::stoul((*i)[3], nullptr, 16)) << name;
    EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
  }
  return listed;
}

// The guides' key tables, rows of "| `name` (glyph) | 0xvk | 0xscan |" three
// to a line, name every key of the simulator with its codes.
void expectGuideListsEveryKey(const std::string& path) {
  SCOPED_TRACE(path);
  const std::regex cell("\\| `([a-z0-9]+)`[^|]* \\| 0x([0-9a-f]+) \\| 0x([0-9a-f]+) ");
  EXPECT_EQ(japaneseLayout().count, guideKeys(path, cell, japaneseLayout()).size());
}

// The guides' table of the US layout, rows of "| `name` | glyph | 0xvk |
// 0xscan |", names every US key that the Japanese layout lacks or has with
// other codes.
void expectGuideListsUsKeys(const std::string& path) {
  SCOPED_TRACE(path);
  const std::regex row("\\| `([a-z0-9]+)` \\| [^|]+ \\| 0x([0-9a-f]+) \\| 0x([0-9a-f]+) \\|");
  const std::set<std::string> listed = guideKeys(path, row, usLayout());
  for (size_t i = 0; i < usLayout().count; ++i) {
    const KeyName& key = usLayout().keys[i];
    const KeyName* japanese = findKeyByName(japaneseLayout(), key.name);
    if (!japanese || japanese->vkCode != key.vkCode || japanese->scanCode != key.scanCode) {
      EXPECT_TRUE(listed.count(key.name)) << key.name << " is not listed";
    }
  }
}

TEST(KeyNames, TheGuidesListThemAll) {
  expectGuideListsEveryKey(TOLVANE_SOURCE_DIR "/docs/guide.en.md");
  expectGuideListsEveryKey(TOLVANE_SOURCE_DIR "/docs/guide.ja.md");
  expectGuideListsUsKeys(TOLVANE_SOURCE_DIR "/docs/guide.en.md");
  expectGuideListsUsKeys(TOLVANE_SOURCE_DIR "/docs/guide.ja.md");
}

}  // namespace
