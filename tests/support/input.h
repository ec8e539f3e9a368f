#ifndef TOLVANE_SUPPORT_INPUT_H
#define TOLVANE_SUPPORT_INPUT_H

// Keyboard INPUT records and SendInput, as another program sends keys: with
// no marker unless one is given.

#include <windows.h>

INPUT keyInput(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo = 0);

// One keyboard INPUT through SendInput from this thread; returns SendInput's
// result. The low-level hooks have run for it when it returns.
UINT sendKey(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo = 0);

// A press and a release; whether SendInput took both.
bool sendStroke(WORD vk, WORD scan = 0);

#endif
