#include "synthesis/scan_keys.h"

#include <cstddef>

#include "platform/platform.h"

namespace {

struct ScanKey {
  uint8_t scanCode;
  uint16_t virtualKey;
};

// E0-prefixed scan codes of a 101/104-key keyboard and its media keys.
constexpr ScanKey extendedKeys[] = {
    {0x1C, 0x0D},  // numpad Enter: VK_RETURN
    {0x1D, 0xA3},  // right Ctrl: VK_RCONTROL
    {0x35, 0x6F},  // numpad /: VK_DIVIDE
    {0x37, 0x2C},  // Print Screen: VK_SNAPSHOT
    {0x38, 0xA5},  // right Alt: VK_RMENU
    {0x45, 0x90},  // Num Lock: VK_NUMLOCK
    {0x47, 0x24},  // Home
    {0x48, 0x26},  // Up
    {0x49, 0x21},  // Page Up: VK_PRIOR
    {0x4B, 0x25},  // Left
    {0x4D, 0x27},  // Right
    {0x4F, 0x23},  // End
    {0x50, 0x28},  // Down
    {0x51, 0x22},  // Page Down: VK_NEXT
    {0x52, 0x2D},  // Insert
    {0x53, 0x2E},  // Delete
    {0x5B, 0x5B},  // left Windows: VK_LWIN
    {0x5C, 0x5C},  // right Windows: VK_RWIN
    {0x5D, 0x5D},  // Apps
    {0x10, 0xB1},  // previous track
    {0x19, 0xB0},  // next track
    {0x20, 0xAD},  // mute
    {0x22, 0xB3},  // play/pause
    {0x24, 0xB2},  // stop
    {0x2E, 0xAE},  // volume down
    {0x30, 0xAF},  // volume up
};

// With NumLock on, the numpad's scan codes without E0 are its digits.
constexpr ScanKey numpadDigits[] = {
    {0x47, 0x67}, {0x48, 0x68}, {0x49, 0x69},  // 7 8 9
    {0x4B, 0x64}, {0x4C, 0x65}, {0x4D, 0x66},  // 4 5 6
    {0x4F, 0x61}, {0x50, 0x62}, {0x51, 0x63},  // 1 2 3
    {0x52, 0x60}, {0x53, 0x6E},                // 0 and the decimal point
};

template <size_t n>
uint16_t lookUp(const ScanKey (&table)[n], uint8_t scanCode) {
  for (const ScanKey& key : table)
    if (key.scanCode == scanCode) return key.virtualKey;
  return 0;
}

}  // namespace

uint16_t virtualKeyOfExtendedScanCode(uint8_t scanCode) { return lookUp(extendedKeys, scanCode); }

uint16_t virtualKeyOfNumpadScanCode(uint8_t scanCode, bool numLockOn) {
  return numLockOn ? lookUp(numpadDigits, scanCode) : 0;
}

uint16_t virtualKeyOfScanCode(uint8_t scanCode, bool extended) {
  if (extended) return virtualKeyOfExtendedScanCode(scanCode);
  const uint16_t digit = virtualKeyOfNumpadScanCode(scanCode, platformNumLockOn());
  return digit ? digit : platformVirtualKeyOfScanCode(scanCode);
}
