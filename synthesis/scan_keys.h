#ifndef TOLVANE_SCAN_KEYS_H
#define TOLVANE_SCAN_KEYS_H

// The virtual key a scan code stands for, for the wVk of a scan-code
// injection. Windows ignores wVk when KEYEVENTF_SCANCODE is set; Wine takes
// the key from it, and with wVk 0 an application receives nothing.
//
// MapVirtualKeyW does the plain keys. Wine's drops the E0 prefix (the right
// Ctrl and Alt come out as the left ones, the editing block as the numpad
// keys), so the extended keys come from a table of our own, and the numpad
// block's digits from the NumLock state.

#include <cstdint>

// 0 when the extended key is not in the table.
uint16_t virtualKeyOfExtendedScanCode(uint8_t scanCode);
// The numpad digits and decimal point while NumLock is on; 0 for any other
// key, or while NumLock is off (then the keys are the editing keys, which
// MapVirtualKeyW gives).
uint16_t virtualKeyOfNumpadScanCode(uint8_t scanCode, bool numLockOn);

// The three together, with the system's mapping for the plain keys.
uint16_t virtualKeyOfScanCode(uint8_t scanCode, bool extended);

#endif
