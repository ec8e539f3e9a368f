#ifndef TOLVANE_SIM_OUTPUT_H
#define TOLVANE_SIM_OUTPUT_H

// The simulator's output lines, one per thing the script does, each beginning
// with the clock's reading in milliseconds:
//   T down vk 0x42  # b          T up scan 0x1d ext  # rctrl
//   T down char U+00E9  # é      T ime open / close / query true|false
//   T ime mode 0x1b              T ime mode query 0x19
//   T down vk 0x1  # lbutton at 100,200      T wheel -120      T move 10,-5

#include <cstdint>
#include <string>

#include "platform/platform.h"

std::string keyInputLine(uint32_t time, const KeyInput& input);
// A mouse input's line: "T down vk 0x1  # lbutton", "T up vk 0x1  # lbutton
// at 100,200" (the pixel of its place on the screen), "T wheel -120",
// "T hwheel 120", "T move 10,-5".
std::string mouseInputLine(uint32_t time, const MouseInput& input, const ScreenArea& screen);
// The key of an input as its line names it: "vk 0xa2  # lctrl".
std::string keyInputName(const KeyInput& input);
// A key event as a timeline token: "d:a", "u:rctrl", "d:vk:0xe8" for a key
// of no name, "d:vk:0x41:sc:0x0" for codes that no key has together,
// "d:char:U+00E9" for a character (character: its UTF-16 unit, or -1).
std::string keyEventToken(uint32_t vkCode, uint32_t scanCode, bool keyUp, int32_t character = -1);
std::string imeLine(uint32_t time, uint32_t request, intptr_t lParam, bool open);
// A conversion-mode query and the mode it answers, or the mode set.
std::string imeModeLine(uint32_t time, uint32_t request, uint32_t mode);
std::string utf8FromUtf16(const char16_t* text);

// While a text is given, what the script sends is also typed into it
// (sim/typed_text.h); null stops it.
struct TypedText;
void recordTypedText(TypedText* text);
TypedText* typedTextRecording();

// Whether the lines are printed: the checker makes none while it searches.
void showOutputLines(bool shown);
bool outputLinesShown();

#endif
