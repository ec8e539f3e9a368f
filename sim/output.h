#ifndef TOLVANE_SIM_OUTPUT_H
#define TOLVANE_SIM_OUTPUT_H

// The simulator's output lines, one per thing the script does, each beginning
// with the clock's reading in milliseconds:
//   T down vk 0x42  # b          T up scan 0x1d ext  # rctrl
//   T down char U+00E9  # é      T ime open / close / query true|false

#include <cstdint>
#include <string>

#include "platform/platform.h"

std::string keyInputLine(uint32_t time, const KeyInput& input);
std::string imeLine(uint32_t time, uint32_t request, intptr_t lParam, bool open);
std::string utf8FromUtf16(const char16_t* text);

#endif
