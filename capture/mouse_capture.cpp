#include "capture/mouse_capture.h"

#include "capture/hook_health.h"
#include "capture/own_injection.h"
#include "platform/platform.h"

namespace {

std::atomic<bool> buttonsOn{false};
std::atomic<bool> wheelOn{false};

constexpr uint32_t xButton1 = 0x0001;  // XBUTTON1, the high word of mouseData

// x in the high half, y in the low one: one store, so that a reader never
// sees the x of one place with the y of another.
constexpr uint64_t packPlace(int32_t x, int32_t y) {
  return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y);
}
constexpr uint64_t noPlace = packPlace(noPosition, noPosition);
std::atomic<uint64_t> pointerPlace{noPlace};

}  // namespace

void captureMouseButtons(bool on) { buttonsOn.store(on, std::memory_order_relaxed); }
void captureMouseWheel(bool on) { wheelOn.store(on, std::memory_order_relaxed); }
bool mouseButtonsCaptured() { return buttonsOn.load(std::memory_order_relaxed); }
bool mouseWheelCaptured() { return wheelOn.load(std::memory_order_relaxed); }

void forgetPointerPlace() { pointerPlace.store(noPlace, std::memory_order_relaxed); }

bool pointerPlaceSeen(int32_t& x, int32_t& y) {
  const uint64_t place = pointerPlace.load(std::memory_order_relaxed);
  if (place == noPlace) return false;
  x = static_cast<int32_t>(static_cast<uint32_t>(place >> 32));
  y = static_cast<int32_t>(static_cast<uint32_t>(place));
  return true;
}

bool mouseEventFromHook(uint64_t wParam, uint32_t mouseData, int32_t x, int32_t y, uint32_t time,
                        KeyEvent& event) {
  event = KeyEvent{0, 0, 0, time};
  event.mouse = mouseButton;
  event.x = x;
  event.y = y;
  const uint32_t high = mouseData >> 16;
  switch (wParam) {
    case 0x0201:  // WM_LBUTTONDOWN
    case 0x0202:
      event.vkCode = 0x01;
      break;
    case 0x0204:  // WM_RBUTTONDOWN
    case 0x0205:
      event.vkCode = 0x02;
      break;
    case 0x0207:  // WM_MBUTTONDOWN
    case 0x0208:
      event.vkCode = 0x04;
      break;
    case 0x020B:  // WM_XBUTTONDOWN
    case 0x020C:
      event.vkCode = high == xButton1 ? 0x05 : 0x06;
      break;
    case 0x020A:  // WM_MOUSEWHEEL
    case 0x020E:  // WM_MOUSEHWHEEL
      event.mouse = wParam == 0x020A ? mouseWheel : mouseHWheel;
      event.delta = static_cast<int16_t>(high);
      return true;
    default:
      return false;
  }
  event.keyUp = (wParam == 0x0202 || wParam == 0x0205 || wParam == 0x0208 || wParam == 0x020C) ? 1 : 0;
  return true;
}

KeyRoute routeMouseEvent(const KeyEvent& event) {
  if (event.mouse != mouseButton) return mouseWheelCaptured() ? routeLoneEvent(event) : KeyRoute::passed;
  return mouseButtonsCaptured() ? routeKeyEvent(event) : passKeyEvent(event);
}

MouseVerdict judgeMouseMessage(uint64_t wParam, uint32_t mouseData, int32_t x, int32_t y, uint32_t flags,
                               uintptr_t extraInfo) {
  pointerPlace.store(packPlace(x, y), std::memory_order_relaxed);
  if (wParam == 0x0200) return MouseVerdict::move;  // WM_MOUSEMOVE
  const uint32_t injected = (flags & mouseHookFlagInjected) ? hookFlagInjected : 0;
  if (injected && extraInfo == hookProbeMarker) return MouseVerdict::probe;
  KeyEvent event;
  if (!mouseEventFromHook(wParam, mouseData, x, y, platformTime(), event) ||
      isOwnInjectionNow(injected, extraInfo, event.keyUp) || keyRoutePasses(routeMouseEvent(event)))
    return MouseVerdict::passes;
  return MouseVerdict::withheld;
}
