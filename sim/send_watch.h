#ifndef TOLVANE_SIM_SEND_WATCH_H
#define TOLVANE_SIM_SEND_WATCH_H

// What the script sends, watched for two faults that a user sees at once
// though no key is left down at the end:
// - a lone Alt or Win: a press and a release of the key with nothing sent
//   between them (the mask key counts as something). Windows then opens the
//   menu bar or the Start menu. A lone tap of such a key on the keyboard
//   itself (no other key pressed between its press and its release) answers
//   one lone tap of its kind: that is what the user asked for;
// - a key that the script holds through a whole second in which no key of
//   the keyboard was down: it stays down for the system while the user's
//   hands are off the keys.
// A sent tap is lone only with nothing at all between, a tap of the keyboard
// with no press between: whatever a script that passes keys on sends lone,
// the keyboard had lone.

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "sim/timeline.h"

constexpr uint64_t heldKeyIdleLimit = 1000;  // ms with no key of the keyboard down

enum class LoneKind { alt, win };

struct LoneTap {
  uint32_t time;  // the clock's reading at the release
  LoneKind kind;
  KeyInput release;
};

struct HeldKey {
  uint32_t time;     // the reading when the second was over
  KeyInput release;  // the input that would release it
};

// At the start of a run, with no key down.
void forgetSentKeys();
// Each key event of the timeline as it falls due, and each input the script
// sends, at the virtual clock's elapsed milliseconds.
void watchKeyboardEvent(const TimelineEvent& event);
void watchSentInput(const KeyInput& input, uint64_t elapsed);
// The clock is at elapsed: the script held what it holds all the way here.
void watchIdleUntil(uint64_t elapsed);

// The lone taps that no tap of the keyboard answered, in order; the first
// key held through an idle second, if any (time 0 and no input otherwise).
const std::vector<LoneTap>& unansweredLoneTaps();
const std::vector<HeldKey>& keysHeldWhileIdle();

// Each kind's name: "Alt", "Win".
const char* loneKindName(LoneKind kind);

#endif
