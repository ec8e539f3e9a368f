#include "sim/clock.h"

#include "capture/foreground.h"
#include "capture/keyevent.h"
#include "capture/keyqueue.h"
#include "capture/mouse_capture.h"
#include "sim/ring_watch.h"
#include "sim/send_watch.h"

namespace {

std::vector<TimelineEvent> timeline;
size_t nextEvent = 0;
uint64_t elapsed = 0;
uint32_t startReading = 0;
uint64_t sleepCutOff = 0;
bool imeOpen = false;
uint32_t imeMode = 0;

// The foreground window as the timeline's app: tokens left it: a number of
// its own for each (0 for none, as before the first), and the watch's
// callback, which hears of each.
uintptr_t foregroundWindow = 0;
std::string foregroundProgram, foregroundClass;
void (*foregroundChange)(uintptr_t window, uint32_t processId) = nullptr;

static_assert(timelineMaxName <= foregroundNameSize);

void bringToForeground(const TimelineEvent& event) {
  static uintptr_t windowsShown = 0;
  foregroundWindow = event.program.empty() ? 0 : ++windowsShown;
  foregroundProgram = event.program;
  foregroundClass = event.windowClass;
  if (foregroundChange) foregroundChange(foregroundWindow, static_cast<uint32_t>(foregroundWindow));
}

uint32_t readingAt(uint64_t at) { return static_cast<uint32_t>(startReading + at); }

int32_t pointerX = 0, pointerY = 0;  // the pointer's place, as move: left it

// What the mouse hook records for a button's event or a wheel's turn.
KeyEvent mouseEventOf(const TimelineEvent& event) {
  KeyEvent mouse{0, 0, 0, readingAt(event.at)};
  mouse.x = pointerX;
  mouse.y = pointerY;
  if (event.action == TimelineAction::wheel) {
    mouse.mouse = event.horizontal ? mouseHWheel : mouseWheel;
    mouse.delta = event.delta;
  } else {
    mouse.mouse = mouseButton;
    mouse.vkCode = event.vkCode;
    mouse.keyUp = event.action == TimelineAction::release ? 1 : 0;
  }
  return mouse;
}

bool isMouseButtonEvent(const TimelineEvent& event) {
  return isMouseButtonKey(event.vkCode) && event.scanCode == 0 && !event.extended;
}

void deliver(const TimelineEvent& event) {
  switch (event.action) {
    case TimelineAction::press:
    case TimelineAction::release: {
      if (isMouseButtonEvent(event)) {
        routeTimelineMouse(mouseEventOf(event));
        watchKeyboardEvent(event);
        break;
      }
      const uint64_t message = event.action == TimelineAction::press ? 0x0100 : 0x0101;  // WM_KEYDOWN, WM_KEYUP
      const uint32_t flags = event.extended ? hookFlagExtended : 0;
      const KeyEvent keyEvent =
          keyEventFromHook(message, event.vkCode, event.scanCode, flags, readingAt(event.at));
      routeTimelineKey(keyEvent);
      watchKeyboardEvent(event);
      break;
    }
    case TimelineAction::imeOn:
      imeOpen = true;
      break;
    case TimelineAction::imeOff:
      imeOpen = false;
      break;
    case TimelineAction::foreground:
      bringToForeground(event);
      break;
    case TimelineAction::imeMode:
      imeMode = event.imeMode;
      break;
    case TimelineAction::wheel:
      routeTimelineMouse(mouseEventOf(event));
      break;
    case TimelineAction::pointer:
      pointerX = event.x;
      pointerY = event.y;
      break;
  }
}

uint64_t tickMicroseconds = 0;

// The clock's reading at the first tick at or after a time: whole
// milliseconds, cut off as the system's timer reads a tick between two.
uint64_t tickAtOrAfter(uint64_t at) {
  if (tickMicroseconds == 0) return at;
  const uint64_t ticks = (at * 1000 + tickMicroseconds - 1) / tickMicroseconds;
  return ticks * tickMicroseconds / 1000;
}

// The keys of the keyboard change only at the events: what the script holds
// is watched up to each.
void deliverDueEvents() {
  while (nextEvent < timeline.size() && timeline[nextEvent].at <= elapsed) {
    watchIdleUntil(timeline[nextEvent].at);
    deliver(timeline[nextEvent++]);
  }
  watchIdleUntil(elapsed);
}

}  // namespace

void startVirtualClock(const std::vector<TimelineEvent>& events, uint32_t start) {
  timeline = events;
  nextEvent = 0;
  elapsed = 0;
  startReading = start;
  sleepCutOff = UINT64_MAX;
  imeOpen = false;
  imeMode = 0;
  pointerX = pointerY = 0;
  foregroundWindow = 0;
  startForegroundWatch();
}

void deliverVirtualEventsDue() { deliverDueEvents(); }

void setSleepCutOff(uint64_t at) { sleepCutOff = at; }

void setVirtualTick(uint64_t microseconds) { tickMicroseconds = microseconds; }

static const KeyLayout* keyboard = nullptr;

void setVirtualKeyboard(const KeyLayout& layout) { keyboard = &layout; }
const KeyLayout& virtualKeyboard() { return keyboard ? *keyboard : japaneseLayout(); }

uint64_t virtualElapsed() { return elapsed; }
uint32_t virtualReading() { return readingAt(elapsed); }
bool virtualImeOpen() { return imeOpen; }
void setVirtualImeOpen(bool open) { imeOpen = open; }
uint32_t virtualImeMode() { return imeMode; }
void setVirtualImeMode(uint32_t mode) { imeMode = mode; }

void watchVirtualForeground(void (*onChange)(uintptr_t window, uint32_t processId)) {
  foregroundChange = onChange;
  onChange(foregroundWindow, static_cast<uint32_t>(foregroundWindow));
}

bool virtualWindowNames(uintptr_t window, ForegroundNames& names) {
  if (window == 0 || window != foregroundWindow) return false;
  names.programLength = static_cast<uint32_t>(foregroundProgram.copy(names.program, foregroundNameSize));
  names.classLength = static_cast<uint32_t>(foregroundClass.copy(names.windowClass, foregroundNameSize));
  return true;
}

void sleepVirtualClock(uint64_t milliseconds) {
  if (elapsed > sleepCutOff) throw SimRunOver{};
  elapsed = tickAtOrAfter(elapsed + milliseconds);
  deliverDueEvents();
}

void waitVirtualClock(uint32_t limit, bool forever) {
  if (elapsed > sleepCutOff) throw SimRunOver{};
  const bool eventLeft = nextEvent < timeline.size();
  if (forever && !eventLeft) throw SimRunOver{};
  uint64_t until = forever ? UINT64_MAX : tickAtOrAfter(elapsed + limit);
  if (eventLeft && timeline[nextEvent].at < until) until = timeline[nextEvent].at;
  elapsed = until;
  deliverDueEvents();
}

void stepVirtualClock() {
  uint64_t until = elapsed + 1;
  if (nextEvent < timeline.size() && timeline[nextEvent].at < until) until = timeline[nextEvent].at;
  elapsed = until;
  deliverDueEvents();
}
