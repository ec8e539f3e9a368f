#ifndef TOLVANE_SIM_TIMELINE_H
#define TOLVANE_SIM_TIMELINE_H

// The simulator's timeline: key presses and releases, the passing of time and
// the user's IME switches, as text. Parsing is a pure function of the text.
//
//   d:KEY  a press        u:KEY  a release       t:MS  MS milliseconds pass
//   ime:on / ime:off      the user opens or closes the foreground IME
//   app:PROGRAM:CLASS     another window comes to the foreground: its
//                         program's file name and its class (app:notepad.exe:Notepad)
//   app:none              no foreground window, as before the first app:
//   imemode:MODE          the foreground IME's conversion mode becomes MODE
//                         (0x and hex digits, or decimal; 0 at the start)
//   r:KEY:DELAY:EVERY     a press that the keyboard repeats while the key is
//   r:KEY                 held: DELAY ms after the press, then every EVERY ms
//                         (r:KEY is r:KEY:500:33, Windows' default settings)
//   wheel:DELTA           the wheel turns, 120 a notch, up positive (wheel:-120)
//   hwheel:DELTA          the horizontal wheel turns, right positive
//   move:X,Y              the pointer moves to the pixel X,Y (0,0 at the start)
//
// The mouse buttons are keys with names of their own: d:lbutton u:lbutton,
// rbutton, mbutton, xbutton1, xbutton2. They reach the mouse hook with the
// pointer's place, not the keyboard's.
//
// Tokens are separated by white space; '#' starts a comment to the end of the
// line. KEY is a name of the layout's (sim/keynames.h), vk:0xNN or sc:0xNNNN
// (the other code that of the named key with this one, or 0), vk:0xNN:sc:0xNNNN (both
// codes as given: vk:0x41:sc:0x0 is a key that another program sent by its
// virtual key alone), or char:U+XXXX (a character that another program sent
// as such: VK_PACKET with the UTF-16 unit where the scan code would be).
//
// A repeat is one more press of the key, as the hook receives it. As on a real
// keyboard only the key pressed last repeats: the repeats stop at the key's
// u:, at the next d: or r: of any key, or at the timeline's end, and none
// falls at the moment of that token or of the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/keynames.h"

enum class TimelineAction { press, release, imeOn, imeOff, foreground, imeMode, wheel, pointer };

struct TimelineEvent {
  uint64_t at;  // milliseconds from the start of the run
  TimelineAction action;
  // Keys only: what the system hands the hook for the key.
  uint32_t vkCode;
  uint32_t scanCode;  // without the extended marker
  bool extended;      // LLKHF_EXTENDED
  // app: only, empty for app:none: the names, each at most timelineMaxName bytes.
  std::string program = {};
  std::string windowClass = {};
  uint32_t imeMode = 0;  // imemode: only
  int32_t delta = 0;     // wheel: and hwheel: only
  bool horizontal = false;  // hwheel:
  int32_t x = 0;            // move: only
  int32_t y = 0;
};

struct TimelineError {
  std::string token;  // as written
  size_t line;        // 1-based
  size_t column;      // 1-based, in bytes
  std::string reason;
};

struct Timeline {
  std::vector<TimelineEvent> events;  // in order of time, then of the text
  uint64_t end = 0;                   // the time after the last token, t: included
  bool ok = true;
  TimelineError error;  // when !ok; events is then empty
};

constexpr uint32_t timelinePacketKey = 0xE7;      // VK_PACKET
constexpr uint64_t timelineMaxStep = 0xFFFFFFFF;  // the largest t:MS
constexpr size_t timelineMaxName = 768;           // app:, as the program's buffers hold
constexpr uint64_t timelineRepeatDelay = 500;     // r:KEY
constexpr uint64_t timelineRepeatEvery = 33;
constexpr size_t timelineMaxRepeats = 100000;  // in one timeline, all r: together

Timeline parseTimeline(std::string_view text, const KeyLayout& layout = japaneseLayout());

// "line L, column C: "TOKEN": REASON"
std::string describeTimelineError(const TimelineError& error);

#endif
