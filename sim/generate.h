#ifndef TOLVANE_SIM_GENERATE_H
#define TOLVANE_SIM_GENERATE_H

// The checker's random timelines, as steps that the shrinker can take apart
// and that print in the timeline's notation. Each timeline mixes taps, holds
// from a few milliseconds to 1.5 s, rolls and overlaps of up to four keys,
// presses that the keyboard repeats (r:KEY, first after 500 ms, then every
// 33 ms) and pauses long enough for a script's timeouts; every key pressed is
// released by the end. Between the keys, the world around them changes: the
// program in front, the IME's open state and its conversion mode, as tokens
// of the timeline's (app:, ime:, imemode:) drawn from a list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/keynames.h"
#include "sim/random.h"

enum class StepKind { press, repeatingPress, release, wait, context };

struct Step {
  StepKind kind;
  uint32_t key;  // an index into the keys, for a press or a release; into the contexts, for a context
  uint64_t ms;   // a wait's length
};

// A key the timelines may press: its name as a timeline token takes it, and
// the physical key it is (keys of one scan code are one key, never held
// twice at once: the Caps Lock key is both capslock and eisu).
struct CheckKey {
  std::string name;
  uint32_t physical;
};

constexpr size_t checkMaxKeysDown = 4;
constexpr uint64_t checkMaxHold = 1500;  // ms
// Key events at one moment (a chord and its release). The simulator hands
// the ring all the events of a moment at once: more than 16 would overflow
// it whatever the script did, which no hand on a keyboard can do.
constexpr size_t checkMaxAtOnce = 4;

// The default keys: letters, digits, space, Enter, Backspace, the modifiers
// on both sides, Caps Lock and the Japanese keys (of those, the layout's).
std::vector<std::string> defaultCheckKeyNames(const KeyLayout& layout);

// The keys of --keys (names separated by commas, each as a timeline's token
// takes it in the layout: a name, vk:0xNN or sc:0xNNNN), or with none the
// default set; false with the error's text when a name is no key.
bool checkKeysFromNames(const std::string& names, const KeyLayout& layout, std::vector<CheckKey>& keys,
                        std::string& error);

// The keys that a script names added to keys, those that are keys of the
// layout and not there yet (as physical keys); returns the names added.
std::vector<std::string> addNamedCheckKeys(const std::vector<std::string>& named, const KeyLayout& layout,
                                           std::vector<CheckKey>& keys);

// The contexts of the check's timelines: each program as app:PROGRAM:CLASS,
// the IME opened and closed, and its usual conversion modes.
std::vector<std::string> checkContexts(const std::vector<std::string>& apps);

// A timeline of about targetEvents key events (presses, releases and
// repeats), drawn from random, with contexts among them when there are any.
std::vector<Step> generateTimeline(RandomState& random, const std::vector<CheckKey>& keys, size_t targetEvents,
                                   const std::vector<std::string>& contexts = {});

// The steps in the timeline's notation, on one line ("t:0" for none).
std::string timelineText(const std::vector<Step>& steps, const std::vector<CheckKey>& keys,
                         const std::vector<std::string>& contexts = {});

// The events the hook is handed, repeats included: those of the parsed text.
size_t keyEventCount(const std::vector<Step>& steps);

#endif
