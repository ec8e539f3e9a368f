#include "tests/support/input.h"

INPUT keyInput(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  input.ki.dwExtraInfo = extraInfo;
  return input;
}

UINT sendKey(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo) {
  INPUT input = keyInput(vk, scan, flags, extraInfo);
  return SendInput(1, &input, sizeof input);
}

bool sendStroke(WORD vk, WORD scan) {
  const bool down = sendKey(vk, scan, 0) == 1;
  const bool up = sendKey(vk, scan, KEYEVENTF_KEYUP) == 1;
  return down && up;
}
