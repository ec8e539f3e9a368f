#ifndef TOLVANE_SEND_GATE_H
#define TOLVANE_SEND_GATE_H

// Whether the script may send. The main thread closes the gate before it
// releases the keys the program holds down (a pause, a lock, the exit) and
// opens it again when conversion resumes; while it is closed, the script's
// sends and IME requests return as if done and send nothing, so that no key
// goes down after the releases.
//
// A send that checked the gate just before it closed may still land after
// the releases: the script thread then sends that key's release itself, once
// its SendInput has returned. At the exit, the main thread does not wait for
// that send: when one is under way, the script thread ends the process as it
// finishes.

#include <cstdint>

// Main thread.
void closeScriptSends();
void openScriptSends();
// After the releases of the exit: true when no send is under way and the
// caller ends the process itself with code; false when the script thread is
// inside a send and ends the process with code as that send finishes.
bool handOverProcessEnd(int code);

// Script thread.
bool scriptSendsOpen();
// Around each send: begin returns the gate as it stood; the send is made only
// when that was open, and sendsClosedSince tells whether it closed meanwhile.
uint32_t beginScriptSend();
bool gateOpen(uint32_t gate);
bool sendsClosedSince(uint32_t gate);
void finishScriptSend();

// For a caller that runs one script after another (the simulator's checker,
// the tests): open, and no ending under way.
void resetScriptSends();

#endif
