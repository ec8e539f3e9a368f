#ifndef TOLVANE_MOUSE_INPUT_H
#define TOLVANE_MOUSE_INPUT_H

// How the program's mouse output becomes one mouse INPUT: pure functions, so
// that the encoding is tested without injecting anything. A mouse button is
// sent and held as its virtual key (a KeyInput with wVk 1 to 6 and no scan
// code or character flag): it goes out as mouse input, never as a key.

#include <cstdint>

#include "capture/keyqueue.h"
#include "platform/platform.h"

constexpr uint32_t mouseEventMove = 0x0001;         // MOUSEEVENTF_MOVE
constexpr uint32_t mouseEventWheel = 0x0800;        // MOUSEEVENTF_WHEEL
constexpr uint32_t mouseEventHWheel = 0x1000;       // MOUSEEVENTF_HWHEEL
constexpr uint32_t mouseEventVirtualDesk = 0x4000;  // MOUSEEVENTF_VIRTUALDESK
constexpr uint32_t mouseEventAbsolute = 0x8000;     // MOUSEEVENTF_ABSOLUTE
constexpr uint32_t mouseXButton1 = 0x0001;          // XBUTTON1, in mouseData
constexpr uint32_t mouseXButton2 = 0x0002;

// MOUSEEVENTF_LEFTDOWN and the rest: each press's flag, its release's the next bit.
constexpr uint32_t mouseButtonDownFlag(uint16_t vk) {
  switch (vk) {
    case 0x01:
      return 0x0002;
    case 0x02:
      return 0x0008;
    case 0x04:
      return 0x0020;
    default:
      return 0x0080;  // MOUSEEVENTF_XDOWN
  }
}

// A KeyInput that stands for a mouse button (KEYEVENTF_SCANCODE and
// KEYEVENTF_UNICODE absent).
constexpr bool isMouseButtonInput(const KeyInput& input) {
  return !(input.dwFlags & 0x000C) && isMouseButtonKey(input.wVk);
}

// The button's press or release where the pointer is.
constexpr MouseInput mouseButtonInput(uint16_t vk, bool up) {
  const uint32_t down = mouseButtonDownFlag(vk);
  const uint32_t data = vk == 0x05 ? mouseXButton1 : vk == 0x06 ? mouseXButton2 : 0;
  return MouseInput{0, 0, data, up ? down << 1 : down};
}

// A pixel of the virtual screen in the absolute coordinates of SendInput,
// 0 to 65535 across it: the smallest one that the system maps back to the
// pixel (it takes coordinate * size / 65536).
constexpr int32_t absoluteCoordinate(int32_t pixel, int32_t origin, int32_t size) {
  if (size <= 0) return 0;
  const int64_t offset = static_cast<int64_t>(pixel) - origin;
  if (offset <= 0) return 0;
  if (offset >= size) return 65535;
  const int64_t coordinate = (offset * 65536 + size - 1) / size;
  return static_cast<int32_t>(coordinate > 65535 ? 65535 : coordinate);
}

// The button's press or release at a place on the screen: the pointer goes
// there with it.
constexpr MouseInput mouseButtonInputAt(uint16_t vk, bool up, int32_t x, int32_t y, const ScreenArea& screen) {
  MouseInput input = mouseButtonInput(vk, up);
  input.dx = absoluteCoordinate(x, screen.left, screen.width);
  input.dy = absoluteCoordinate(y, screen.top, screen.height);
  input.dwFlags |= mouseEventMove | mouseEventAbsolute | mouseEventVirtualDesk;
  return input;
}

// A wheel's turn: delta in WHEEL_DELTA units (120 a notch), up or right positive.
constexpr MouseInput mouseWheelInput(int32_t delta, bool horizontal) {
  return MouseInput{0, 0, static_cast<uint32_t>(delta), horizontal ? mouseEventHWheel : mouseEventWheel};
}

// A move of the pointer by dx and dy, which the system's pointer speed scales.
constexpr MouseInput mouseMoveInput(int32_t dx, int32_t dy) { return MouseInput{dx, dy, 0, mouseEventMove}; }

// The button of a mouse input as its virtual key's KeyInput, for the record
// of what is held; wVk 0 when it has no button.
constexpr KeyInput buttonKeyInput(const MouseInput& input) {
  constexpr uint16_t keys[] = {0x01, 0x02, 0x04, 0};
  const uint32_t flags = input.dwFlags & 0x01FE;
  for (int b = 0; b < 4; ++b) {
    const uint32_t down = 0x0002u << (2 * b);
    if (!(flags & (down | down << 1))) continue;
    uint16_t vk = keys[b];
    if (b == 3) vk = input.mouseData == mouseXButton1 ? 0x05 : 0x06;
    return KeyInput{vk, 0, (flags & (down << 1)) ? 0x0002u : 0u};
  }
  return KeyInput{0, 0, 0};
}

#endif
