#include <gtest/gtest.h>

#include <cstring>

#include "script/guards.h"

namespace {

// Items as the matcher walks them: a set with its escapes and a leading ']'
// is one, as are %b with its two characters and %f with its set.
TEST(PatternItems, CountAsTheMatcherWalks) {
  const struct {
    const char* pattern;
    size_t items;
  } cases[] = {
      {"", 0},
      {"^", 0},
      {"a", 1},
      {"a?b*c+d-", 4},
      {"^abc", 3},
      {"%a%d+", 2},
      {"%%", 1},
      {"[abc]", 1},
      {"[^%]a]x", 2},
      {"[]a]", 1},
      {"%b()x", 2},
      {"%f[%w]%w+", 2},
      {"(a)(b*)", 6},
      {"%1", 1},
      {".-$", 2},
      {"[abc", 1},  // an unfinished set ends the pattern
      {"%", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.items, patternItems(c.pattern, std::strlen(c.pattern)));
  }
}

}  // namespace
