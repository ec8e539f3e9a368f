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

// A mouse button (virtual key 1 to 6) pressed or released at a place of the
// screen, the pointer taken there; sendKey sends it where the pointer is.
// Held as its virtual key, as a key is.
void sendMouseButtonAt(uint16_t vk, bool up, int32_t x, int32_t y);
// A wheel's turn, WHEEL_DELTA (120) a notch, up or right positive; a move
// of the pointer, which the system's pointer speed scales.
void sendMouseWheel(int32_t delta, bool horizontal);
void sendMouseMove(int32_t dx, int32_t dy);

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
