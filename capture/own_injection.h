#ifndef TOLVANE_OWN_INJECTION_H
#define TOLVANE_OWN_INJECTION_H

// The rule that lets the program's own injections pass its hook: the script
// thread raises sendingInput around SendInput and marks the event; the hook
// passes an event only when both show. Another program's event that reaches
// the hook while ours is under way is captured as usual. The main thread
// sends only releases, with a marker of their own that the hook passes on
// its own: the main thread cannot raise a flag around a hook call that the
// system may make after its SendInput has returned. The passer thread
// (capture/passer.h) sends a busy script's waiting events on with a marker
// and a flag of its own, raised around its SendInput as the script's is.

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

// Marks every INPUT the program sends (dwExtraInfo).
constexpr uintptr_t ownInjectionMarker = 0x546F6C76;  // "Tolv"
// Marks the main thread's releases of the keys the program holds down.
constexpr uintptr_t ownReleaseMarker = 0x546F6C55;  // "TolU"
// Marks the user's events that the passer thread sends on unchanged.
constexpr uintptr_t ownPassMarker = 0x546F6C50;  // "TolP"

constexpr uint32_t hookFlagInjected = 0x10;       // LLKHF_INJECTED
constexpr uint32_t mouseHookFlagInjected = 0x01;  // LLMHF_INJECTED, which the mouse hook reads as the former

// Raised by the script thread for the length of one SendInput; read by the
// hook on the main thread, which the system runs inside that SendInput.
extern std::atomic<bool> sendingInput;
// The passer thread's sends that the hook has not seen yet: counted up by
// the passer before each SendInput, down by the hook as it sees the event
// (seeOwnInjection), or by the passer when the system refused it. A count,
// not a flag lowered when SendInput returns: on a busy machine the system
// may run the hook after SendInput has given up waiting for it, and the
// event would then be taken for the user's and passed on a second time.
extern std::atomic<uint32_t> passesUnseen;

// Sends one keyboard input as the program's own: the hook lets it pass.
// False when the system refused it. A mouse button's (capture/mouse_input.h)
// goes out as mouse input, where the pointer is.
bool sendOwnKeyInput(const KeyInput& input);
bool sendOwnMouseInput(const MouseInput& input);

// The main thread's release of a held key, with the release marker: it
// passes the program's hooks, installed or not. The flag is left alone, as it
// belongs to the script thread.
bool sendMarkedKeyInput(const KeyInput& input);

// The hook's decision, a pure function of what it sees. Another program may
// copy the release marker: what it gains is a release that the script does
// not see.
inline bool isOwnInjection(bool sending, uint32_t flags, uintptr_t extraInfo, bool keyUp = false,
                           bool passing = false) {
  if (!(flags & hookFlagInjected)) return false;
  if (extraInfo == ownReleaseMarker) return keyUp;
  if (extraInfo == ownPassMarker) return passing;
  return sending && extraInfo == ownInjectionMarker;
}

// The same decision, with the flags as they stand now.
inline bool isOwnInjectionNow(uint32_t flags, uintptr_t extraInfo, bool keyUp) {
  return isOwnInjection(sendingInput.load(std::memory_order_relaxed), flags, extraInfo, keyUp,
                        passesUnseen.load(std::memory_order_acquire) > 0);
}

// The keyboard hook's decision for the event it is handed: a pass that it
// knows for the program's own is counted as seen.
inline bool seeOwnInjection(uint32_t flags, uintptr_t extraInfo, bool keyUp) {
  if (!isOwnInjectionNow(flags, extraInfo, keyUp)) return false;
  if (extraInfo == ownPassMarker) passesUnseen.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

#endif
