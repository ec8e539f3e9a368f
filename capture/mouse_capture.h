#ifndef TOLVANE_MOUSE_CAPTURE_H
#define TOLVANE_MOUSE_CAPTURE_H

// The mouse events that the script asked for, and the record the mouse hook
// makes of one, as pure functions of what the system hands it, so that they
// are tested without a hook.
//
// Movement is never captured. Buttons are captured while the script asks for
// them (tolv_captureMouse), the wheels only while it asks for them on their
// own (tolv_captureWheel); both are off at the start, so that a script that
// asks for neither sees no mouse event. A captured button follows the routes
// of a key (capture/key_routes.h), its release where its press went, also
// when the script has turned capture off between the two.

#include <atomic>
#include <cstdint>

#include "capture/key_routes.h"
#include "capture/keyqueue.h"

// Written by the script thread, read by the hook.
void captureMouseButtons(bool on);
void captureMouseWheel(bool on);
bool mouseButtonsCaptured();
bool mouseWheelCaptured();

// Where the mouse hook last saw the pointer: the place of the last message
// it was handed, a move or a button, any program's or the system's. The
// desktop's pointer input all passes the hook, so that this is where the
// pointer is without asking the system; a SetCursorPos is not seen. Written
// by the hook, read by the script thread; false when the hook has seen no
// message since forgetPointerPlace (at each installation of the hook).
void forgetPointerPlace();
bool pointerPlaceSeen(int32_t& x, int32_t& y);

// The event for one mouse message of the hook: a button's press or release,
// or a wheel's turn (its delta the high word of mouseData, signed); false
// for any other message, a move among them. x and y are the pointer's place.
bool mouseEventFromHook(uint64_t wParam, uint32_t mouseData, int32_t x, int32_t y, uint32_t time, KeyEvent& event);

// The hook's decision for a mouse event; a queued one has been pushed.
KeyRoute routeMouseEvent(const KeyEvent& event);

// The mouse hook's answer to one message (its nCode not negative), from what
// the system hands it: its place is noted, then a move goes on before
// anything else is looked at;
// the probe of the hook's health (capture/hook_health.h) is withheld; the
// program's own injections go on; a captured button or turn is queued and
// withheld. flags are MSLLHOOKSTRUCT's (LLMHF_INJECTED). The clock is read
// only for an event that is recorded.
enum class MouseVerdict { move, passes, withheld, probe };
MouseVerdict judgeMouseMessage(uint64_t wParam, uint32_t mouseData, int32_t x, int32_t y, uint32_t flags,
                               uintptr_t extraInfo);

#endif
