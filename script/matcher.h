#ifndef TOLVANE_MATCHER_H
#define TOLVANE_MATCHER_H

// The program's own pattern matcher: Lua 5.1.5's, with a limit of work.
// string.find, string.match, string.gmatch and string.gsub as the library
// has them, but a match that takes more than matchStepLimit steps (a step is
// one try of a pattern item at one place of the subject, or one byte that an
// item runs over) raises "pattern match too long" at the script's line. The
// steps of one call count together: every position a find tries, every
// match of a gsub. A gmatch counts each call of its iterator.

extern "C" {
#include <lua.h>
}

// About a fifth of a second of the worst backtracking on a desktop
// processor, and far above what a match over a long text of the script's
// takes: a gsub of every word of a megabyte of text takes about 3 million.
constexpr unsigned long matchStepLimit = 20000000;

int matcherFind(lua_State* L);
int matcherMatch(lua_State* L);
int matcherGmatch(lua_State* L);
int matcherGsub(lua_State* L);

#endif
