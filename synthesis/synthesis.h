#ifndef TOLVANE_SYNTHESIS_H
#define TOLVANE_SYNTHESIS_H

// What the script can do to the system: put keys into it as the program's own
// injections, and ask about or switch the foreground window's IME. Plain
// values in and out; the script functions read and push them.

#include <cstdint>
#include <optional>

#include "synthesis/keyinput.h"

// The input that sends one press or release: encodeKeyInput's, with the
// virtual key that a scan code stands for in its wVk.
KeyInput keyInputFor(KeyInputKind kind, int64_t code, bool up);

// One press or release of a virtual key, a scan code (0xE000 or-ed in for an
// extended key) or a UTF-16 code unit; only the low 16 bits of code count.
void sendKey(KeyInputKind kind, int64_t code, bool up);

// The foreground window's IME: whether it is open (the low 32 bits of the
// answer, none counting as closed), and opening or closing it.
bool isImeOpen();
void setImeOpen(bool open);

// The foreground window's IME conversion mode, its IME_CMODE_* bits: the low
// 32 bits of the answer, none when no IME window answers. Setting it sends
// the low 32 bits of mode.
std::optional<uint32_t> imeConversionMode();
void setImeConversionMode(int64_t mode);

#endif
