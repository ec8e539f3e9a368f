#ifndef TOLVANE_HELD_KEYS_H
#define TOLVANE_HELD_KEYS_H

// The keys the program has sent down and not yet up: by virtual key, by scan
// code with its extended bit, and by UTF-16 unit, each as sent. When the
// program stops sending for a while (a pause, an exit, a failure, a locked
// session) it releases them, so that no key stays down in the system.
//
// The sets are the one state that both threads write: the script thread as it
// sends, the main thread as it releases while the script may not send (see
// synthesis/send_gate.h). They are bits in atomic words.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Records one input the system took: a press joins its set (a second press
// of a held key changes nothing), a release leaves it.
void noteSentKeyInput(const KeyInput& input);

// Sends the release of every held key with send, and forgets it once sent; a
// key whose release the system refused stays held, for the next time.
void releaseHeldKeys(bool (*send)(const KeyInput& input));

// Each held key as the input that would release it, in the order of the sets:
// virtual keys, scan codes, UTF-16 units.
std::vector<KeyInput> heldKeyReleases();

#endif
