#ifndef TOLVANE_OWN_INJECTION_H
#define TOLVANE_OWN_INJECTION_H

// The rule that lets the program's own injections pass its hook: the sender
// raises sendingInput around SendInput and marks the event; the hook passes an
// event only when both show. Another program's event that reaches the hook
// while ours is under way is captured as usual.

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

// Marks every INPUT the program sends (dwExtraInfo).
constexpr uintptr_t ownInjectionMarker = 0x546F6C76;  // "Tolv"

constexpr uint32_t hookFlagInjected = 0x10;  // LLKHF_INJECTED

// Raised by the script thread for the length of one SendInput; read by the
// hook on the main thread, which the system runs inside that SendInput.
extern std::atomic<bool> sendingInput;

// Sends one keyboard input as the program's own: the hook lets it pass.
// False when the system refused it.
bool sendOwnKeyInput(const KeyInput& input);

// Sends one keyboard input, marked, while no hook of the program is
// installed: the flag is left alone, as it belongs to the script thread.
bool sendMarkedKeyInput(const KeyInput& input);

// The hook's decision, a pure function of what it sees.
inline bool isOwnInjection(bool sending, uint32_t flags, uintptr_t extraInfo) {
  return sending && (flags & hookFlagInjected) && extraInfo == ownInjectionMarker;
}

// The same decision, with the flag as it stands now.
inline bool isOwnInjectionNow(uint32_t flags, uintptr_t extraInfo) {
  return isOwnInjection(sendingInput.load(std::memory_order_relaxed), flags, extraInfo);
}

#endif
