#ifndef TOLVANE_KEYINPUT_H
#define TOLVANE_KEYINPUT_H

// How a script's code and up become one keyboard INPUT: a pure function, so
// that the encoding is tested without injecting anything.

#include <cstdint>

#include "platform/platform.h"

constexpr uint32_t keyEventExtendedKey = 0x0001;  // KEYEVENTF_EXTENDEDKEY
constexpr uint32_t keyEventKeyUp = 0x0002;        // KEYEVENTF_KEYUP
constexpr uint32_t keyEventUnicode = 0x0004;      // KEYEVENTF_UNICODE
constexpr uint32_t keyEventScanCode = 0x0008;     // KEYEVENTF_SCANCODE

enum class KeyInputKind { virtualKey, scanCode, unicode };

constexpr KeyInput encodeKeyInput(KeyInputKind kind, int64_t code, bool up) {
  const uint16_t low16 = static_cast<uint16_t>(code);
  const uint32_t release = up ? keyEventKeyUp : 0;
  switch (kind) {
    case KeyInputKind::virtualKey:
      return KeyInput{low16, 0, release};
    case KeyInputKind::scanCode: {
      // 0xE000, the hook's marker of an extended key, asks for the extended
      // flag; bits 8 to 12 have no effect.
      const uint32_t extended = (low16 & 0xE000) ? keyEventExtendedKey : 0;
      return KeyInput{0, static_cast<uint16_t>(low16 & 0xFF), keyEventScanCode | extended | release};
    }
    case KeyInputKind::unicode:
      return KeyInput{0, low16, keyEventUnicode | release};
  }
  return KeyInput{0, 0, 0};
}

#endif
