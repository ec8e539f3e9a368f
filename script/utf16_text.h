#ifndef TOLVANE_UTF16_TEXT_H
#define TOLVANE_UTF16_TEXT_H

// Lua's strings are UTF-8 by the script's convention; what the system shows
// (a box, the debug output) takes UTF-16.

#include <string>
#include <string_view>

// A byte that begins no well-formed character becomes U+FFFD.
std::u16string utf16OfUtf8(std::string_view text);

#endif
