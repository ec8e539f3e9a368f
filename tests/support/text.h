#ifndef TOLVANE_SUPPORT_TEXT_H
#define TOLVANE_SUPPORT_TEXT_H

// Text as the tests compare it: UTF-8, and this program's own file name.

#include <string>

std::string utf8(const std::wstring& text);
// This process's executable file name, as the system spells it, in UTF-8.
std::string thisProgramName();

#endif
