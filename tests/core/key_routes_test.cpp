// The hook's routes: which key events wait in the ring for the script and
// which pass to the system unchanged. Each case is a timeline of what the
// hook is handed and what the script does, with the route of every event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/key_routes.h"
#include "capture/own_injection.h"
#include "capture/passer.h"
#include "tests/doubles/platform_double.h"
#include "tests/support/key_queue.h"

namespace {

// d:X / u:X a press or release of virtual key X (a letter), c:X / C:X of the
// character X; "open" and "close" the gate; "drain" the script taking every
// waiting event; "release" the hook installed anew.
struct Step {
  std::string what;
  const char* route;  // q queued, p passed, f passed with the ring full, l left out; "" for the others
};

struct RouteCase {
  const char* label;
  std::vector<Step> steps;
  std::string drained;  // every event the script took, in order, as "d:A u:A"
};

std::string repeated(const std::string& steps, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += steps;
  return all;
}

KeyEvent eventOf(const std::string& what) {
  const bool up = what[0] == 'u' || what[0] == 'C';
  const uint32_t code = static_cast<unsigned char>(what[2]);
  if (what[0] == 'c' || what[0] == 'C') return KeyEvent{0xE7, 0, up ? 1 : 0, 0, static_cast<int32_t>(code)};
  return KeyEvent{code, code + 0x100, up ? 1 : 0, 0};
}

std::string nameOf(const KeyEvent& e) {
  if (e.character != noCharacter) return std::string(e.keyUp ? "C:" : "c:") + static_cast<char>(e.character);
  return std::string(e.keyUp ? "u:" : "d:") + static_cast<char>(e.vkCode) +
         (e.scanCode == static_cast<int64_t>(e.vkCode) + 0x100 ? "" : "?");
}

const char* routeName(KeyRoute route) {
  switch (route) {
    case KeyRoute::queued:
      return "q";
    case KeyRoute::passed:
      return "p";
    case KeyRoute::ringFull:
      return "f";
    case KeyRoute::leftOut:
      return "l";
    case KeyRoute::busy:
      return "b";
  }
  return "?";
}

std::vector<Step> strokes(const char* keys, const char* route) {
  std::vector<Step> steps;
  for (const char* k = keys; *k; ++k) {
    steps.push_back({std::string("d:") + *k, route});
    steps.push_back({std::string("u:") + *k, route});
  }
  return steps;
}

// The same event ("d:" or "u:") of each key, or of one key again and again.
std::vector<Step> each(const char* event, const char* keys, const char* route) {
  std::vector<Step> steps;
  for (const char* k = keys; *k; ++k) steps.push_back({event + std::string(1, *k), route});
  return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<RouteCase>& routeCases() {
  static const std::vector<RouteCase> cases = {
      {"the gate closed: every key passes, the script sees none",
       {{"close", ""}, {"d:A", "p"}, {"u:A", "p"}, {"c:e", "p"}, {"C:e", "p"}, {"drain", ""}},
       ""},
      {"the gate open: every key waits for the script",
       {{"d:A", "q"}, {"u:A", "q"}, {"c:e", "q"}, {"C:e", "q"}, {"drain", ""}},
       "d:A u:A c:e C:e"},
      {"a press that passed before the gate opened: its repeats and release pass too",
       {{"close", ""},
        {"d:A", "p"},
        {"open", ""},
        {"d:A", "p"},
        {"d:B", "q"},
        {"u:A", "p"},
        {"u:B", "q"},
        {"drain", ""}},
       "d:B u:B"},
      {"a queued press when the gate closes: from its repeat on, the key passes",
       {{"d:A", "q"}, {"close", ""}, {"d:A", "p"}, {"u:A", "p"}, {"d:B", "p"}, {"u:B", "p"}},
       ""},
      {"a queued press's release still goes to the ring after the gate closed",
       {{"d:A", "q"}, {"close", ""}, {"u:A", "q"}, {"drain", ""}},
       "d:A u:A"},
      {"eight strokes fill the ring; the ninth passes whole",
       strokes("ABCDEFGH", "q") + std::vector<Step>{{"d:I", "f"}, {"u:I", "p"}, {"drain", ""}},
       "d:A u:A d:B u:B d:C u:C d:D u:D d:E u:E d:F u:F d:G u:G d:H u:H"},
      {"eight held keys: a ninth press passes, the eight releases still fit",
       each("d:", "ABCDEFGH", "q") + std::vector<Step>{{"d:I", "f"}} + each("u:", "ABCDEFGH", "q") +
           std::vector<Step>{{"u:I", "p"}, {"drain", ""}},
       "d:A d:B d:C d:D d:E d:F d:G d:H u:A u:B u:C u:D u:E u:F u:G u:H"},
      {"a repeat of a queued press with no room is left out; the release is kept",
       each("d:", "AAAAAAAAAAAAAAA", "q") + std::vector<Step>{{"d:A", "l"}, {"u:A", "q"}, {"drain", ""}},
       repeated("d:A ", 15) + "u:A"},
      {"a release of a press never seen fits only beside the kept releases",
       each("d:", "ABCDEFGH", "q") +
           std::vector<Step>{{"u:Z", "f"}, {"u:A", "q"}, {"u:Z", "f"}, {"drain", ""}, {"u:Z", "q"}},
       "d:A d:B d:C d:D d:E d:F d:G d:H u:A"},
      {"what the script took makes room again",
       strokes("ABCDEFGH", "q") + std::vector<Step>{{"drain", ""}} + strokes("IJ", "q") +
           std::vector<Step>{{"drain", ""}},
       "d:A u:A d:B u:B d:C u:C d:D u:D d:E u:E d:F u:F d:G u:G d:H u:H d:I u:I d:J u:J"},
      {"characters are told apart by their unit",
       {{"c:a", "q"}, {"close", ""}, {"c:b", "p"}, {"open", ""}, {"C:a", "q"}, {"C:b", "p"}, {"drain", ""}},
       "c:a C:a"},
      {"a hook installed anew: the releases of the keys queued down, and the keys forgotten",
       {{"d:A", "q"}, {"c:e", "q"}, {"d:B", "q"}, {"u:B", "q"}, {"release", ""}, {"u:A", "q"}, {"drain", ""}},
       "d:A c:e d:B u:B u:A C:e u:A"},
  };
  return cases;
}

TEST(KeyRoutes, EachEventWaitsForTheScriptOrPasses) {
  for (const RouteCase& c : routeCases()) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    std::string drained;
    for (const Step& step : c.steps) {
      const std::string& what = step.what;
      SCOPED_TRACE(what);
      if (what == "open") {
        openKeyGate();
      } else if (what == "close") {
        closeKeyGate();
      } else if (what == "release") {
        releaseQueuedKeys();
      } else if (what == "drain") {
        drainKeyEventRing();
        for (const KeyEvent& e : inputArray) drained += (drained.empty() ? "" : " ") + nameOf(e);
        inputArray.clear();
      } else {
        EXPECT_STREQ(step.route, routeName(routeKeyEvent(eventOf(what))));
      }
    }
    EXPECT_EQ(c.drained, drained);
  }
}

// Keys that share a virtual key are two keys: the numpad's Enter, and the
// numpad's navigation keys with NumLock off, beside their extended twins.
// One of each pair is held while the other is tapped; the ring then fills
// with held letters and a repeat, and the held key's release must still find
// its kept room, so that the script sees it go up.
struct TwinKeys {
  const char* label;
  uint32_t vkCode;
  uint32_t scanCode;  // the numpad's; the twin's has 0xE000 or-ed in
};

const TwinKeys twinKeys[] = {
    {"Enter", 0x0D, 0x1C},     {"Home", 0x24, 0x47},   {"End", 0x23, 0x4F},    {"Page Up", 0x21, 0x49},
    {"Page Down", 0x22, 0x51}, {"Insert", 0x2D, 0x52}, {"Delete", 0x2E, 0x53}, {"Left", 0x25, 0x4B},
    {"Up", 0x26, 0x48},        {"Right", 0x27, 0x4D},  {"Down", 0x28, 0x50},
};

TEST(KeyRoutes, KeysThatShareAVirtualKeyAreRoutedApart) {
  for (const TwinKeys& twins : twinKeys) {
    for (const bool extendedHeld : {false, true}) {
      SCOPED_TRACE(std::string(twins.label) + (extendedHeld ? ": the extended key held" : ": the numpad's held"));
      resetKeyQueue();
      const uint32_t heldScan = twins.scanCode | (extendedHeld ? 0xE000 : 0);
      const uint32_t tappedScan = twins.scanCode | (extendedHeld ? 0 : 0xE000);
      auto route = [&](uint32_t vk, uint32_t scan, int up) {
        return routeName(routeKeyEvent(KeyEvent{vk, scan, up, 0}));
      };
      EXPECT_STREQ("q", route(twins.vkCode, heldScan, 0));
      EXPECT_STREQ("q", route(twins.vkCode, tappedScan, 0));
      EXPECT_STREQ("q", route(twins.vkCode, tappedScan, 1));
      for (const char* k = "ABCDEF"; *k; ++k) EXPECT_STREQ("q", route(*k, *k + 0x100, 0));
      EXPECT_STREQ("f", route('G', 'G' + 0x100, 0));
      EXPECT_STREQ("l", route('A', 'A' + 0x100, 0));  // the room left is the held keys' releases
      EXPECT_STREQ("q", route(twins.vkCode, heldScan, 1));
      drainKeyEventRing();
      ASSERT_EQ(10u, inputArray.size());
      const KeyEvent& last = inputArray.back();
      EXPECT_EQ(twins.vkCode, last.vkCode);
      EXPECT_EQ(heldScan, last.scanCode);
      EXPECT_EQ(1, last.keyUp);
      inputArray.clear();
    }
  }
}

// A script that has taken nothing from the ring for a second while an event
// waits there is busy: fresh presses pass, with their repeats and releases;
// the keys queued down before go on to the ring, where their presses went;
// once the script takes the waiting events, presses wait for it again.
TEST(KeyRoutes, WhileTheScriptIsBusyFreshKeysPass) {
  resetKeyQueue();
  const struct {
    char kind;  // d, u, or 'x' the script taking every waiting event
    char key;
    int64_t time;
    const char* route;
  } steps[] = {
      {'d', 'A', 0, "q"},    {'d', 'B', 999, "q"},  {'u', 'B', 1000, "q"}, {'d', 'C', 1000, "b"},
      {'d', 'C', 1001, "p"}, {'d', 'A', 1001, "q"}, {'u', 'C', 1002, "p"}, {'u', 'A', 1003, "q"},
      {'x', 0, 1100, ""},    {'d', 'D', 1100, "q"}, {'u', 'D', 2200, "q"}, {'d', 'E', 2200, "b"},
      {'u', 'E', 2201, "p"},
  };
  std::string drained;
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(1, step.kind) + ":" + std::string(1, step.key) + " at " + std::to_string(step.time));
    if (step.kind == 'x') {
      drainKeyEventRing();
      for (const KeyEvent& e : inputArray) drained += (drained.empty() ? "" : " ") + nameOf(e);
      inputArray.clear();
      continue;
    }
    const KeyEvent event{step.key, step.key + 0x100, step.kind == 'u' ? 1 : 0, step.time};
    EXPECT_STREQ(step.route, routeName(routeKeyEvent(event)));
  }
  EXPECT_EQ("d:A d:B u:B d:A u:A", drained);
}

// A busy script's waiting events: when the oldest has waited a second, the
// main thread's pass takes them off the ring, and they go to the system in
// their order, never to the script; the releases and repeats of presses the
// script took stay for it. Each case is a timeline: d/u an event of a key at
// a time with its route, p the pass at a time, x the script taking every
// waiting event.
struct BusyStep {
  char kind;
  char key;
  uint32_t time;
  const char* route;  // for d and u
};

struct BusyCase {
  const char* label;
  std::vector<BusyStep> steps;
  std::string passed;   // what the passes took, in order
  std::string drained;  // what the script took, in order
};

const BusyCase busyCases[] = {
    {"the waiting events pass at the second, in order; later presses pass until the script looks",
     {{'d', 'A', 0, "q"},
      {'u', 'A', 100, "q"},
      {'d', 'B', 500, "q"},
      {'p', 0, 999, ""},
      {'p', 0, 1000, ""},
      {'u', 'B', 1100, "p"},
      {'d', 'C', 1200, "b"},
      {'d', 'C', 1250, "p"},
      {'u', 'C', 1300, "p"},
      {'p', 0, 2500, ""},
      {'x', 0, 2600, ""},
      {'d', 'D', 2700, "q"},
      {'x', 0, 2800, ""}},
     "d:A u:A d:B",
     "d:D"},
    {"a key the script took keeps its repeats and release, the others around it pass",
     {{'d', 'K', 0, "q"},
      {'x', 0, 10, ""},
      {'d', 'A', 100, "q"},
      {'d', 'K', 200, "q"},
      {'u', 'A', 300, "q"},
      {'u', 'K', 400, "q"},
      {'d', 'B', 500, "q"},
      {'p', 0, 1100, ""},
      {'u', 'B', 1150, "p"},
      {'d', 'E', 1200, "b"},
      {'u', 'E', 1210, "p"},
      {'p', 0, 3000, ""},
      {'x', 0, 3100, ""}},
     "d:A u:A d:B",
     "d:K d:K u:K"},
    {"a release of a taken key that comes after the pass is kept by the next pass too",
     {{'d', 'K', 0, "q"},
      {'x', 0, 10, ""},
      {'d', 'A', 100, "q"},
      {'p', 0, 1100, ""},
      {'u', 'K', 1500, "q"},
      {'d', 'K', 1600, "b"},
      {'u', 'A', 1700, "p"},
      {'p', 0, 2499, ""},
      {'p', 0, 2500, ""},
      {'u', 'K', 2600, "p"},
      {'x', 0, 2700, ""}},
     "d:A",
     "d:K u:K"},
    {"a key pressed again within one pass passes to its release",
     {{'d', 'A', 0, "q"}, {'u', 'A', 10, "q"}, {'d', 'A', 20, "q"}, {'p', 0, 1000, ""}, {'u', 'A', 1100, "p"}},
     "d:A u:A d:A",
     ""},
    {"eight held keys passed free their kept room: after the script looks, eight strokes fit again",
     {{'d', 'A', 0, "q"},    {'d', 'B', 0, "q"},    {'d', 'C', 0, "q"},    {'d', 'D', 0, "q"},
      {'d', 'E', 0, "q"},    {'d', 'F', 0, "q"},    {'d', 'G', 0, "q"},    {'d', 'H', 0, "q"},
      {'d', 'I', 10, "f"},   {'p', 0, 1000, ""},    {'u', 'A', 1100, "p"}, {'u', 'H', 1100, "p"},
      {'x', 0, 1200, ""},    {'d', 'J', 1300, "q"}, {'u', 'J', 1300, "q"}, {'d', 'K', 1300, "q"},
      {'u', 'K', 1300, "q"}, {'d', 'L', 1300, "q"}, {'u', 'L', 1300, "q"}, {'d', 'M', 1300, "q"},
      {'u', 'M', 1300, "q"}, {'d', 'N', 1300, "q"}, {'u', 'N', 1300, "q"}, {'d', 'O', 1300, "q"},
      {'u', 'O', 1300, "q"}, {'d', 'P', 1300, "q"}, {'u', 'P', 1300, "q"}, {'d', 'Q', 1300, "q"},
      {'u', 'Q', 1300, "q"}, {'x', 0, 1400, ""}},
     "d:A d:B d:C d:D d:E d:F d:G d:H",
     "d:J u:J d:K u:K d:L u:L d:M u:M d:N u:N d:O u:O d:P u:P d:Q u:Q"},
};

std::string namesOf(const KeyEvent* events, uint32_t count) {
  std::string names;
  for (uint32_t i = 0; i < count; ++i) names += (names.empty() ? "" : " ") + nameOf(events[i]);
  return names;
}

TEST(KeyRoutes, ABusyScriptsWaitingEventsPassAtTheSecond) {
  for (const BusyCase& c : busyCases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    std::string passed, drained;
    for (const BusyStep& step : c.steps) {
      SCOPED_TRACE(std::string(1, step.kind) + ":" + std::string(1, step.key ? step.key : '-') + " at " +
                   std::to_string(step.time));
      if (step.kind == 'x') {
        drainKeyEventRing();
        drained += (drained.empty() || inputArray.empty() ? "" : " ") +
                   namesOf(inputArray.data(), static_cast<uint32_t>(inputArray.size()));
        inputArray.clear();
      } else if (step.kind == 'p') {
        KeyEvent taken[keyEventRingSize];
        const uint32_t count = passWaitingEvents(step.time, taken);
        passed += (passed.empty() || count == 0 ? "" : " ") + namesOf(taken, count);
      } else {
        const KeyEvent event{step.key, step.key + 0x100, step.kind == 'u' ? 1 : 0, step.time};
        EXPECT_STREQ(step.route, routeName(routeKeyEvent(event)));
      }
    }
    EXPECT_EQ(c.passed, passed);
    EXPECT_EQ(c.drained, drained);
  }
}

// When the pass is due: a second after the oldest event that the last pass
// did not keep for the script; never while the ring is empty.
TEST(KeyRoutes, APassIsDueASecondAfterTheOldestEventNotKept) {
  resetKeyQueue();
  EXPECT_EQ(platformWaitForever, busyPassDue(0));
  routeKeyEvent(KeyEvent{'K', 'K' + 0x100, 0, 100});
  drainKeyEventRing();
  EXPECT_EQ(platformWaitForever, busyPassDue(150));
  routeKeyEvent(KeyEvent{'A', 'A' + 0x100, 0, 200});
  EXPECT_EQ(700u, busyPassDue(500));
  EXPECT_EQ(0u, busyPassDue(1200));
  routeKeyEvent(KeyEvent{'K', 'K' + 0x100, 1, 1300});
  KeyEvent passed[keyEventRingSize];
  EXPECT_EQ(0u, passWaitingEvents(1199, passed));
  EXPECT_EQ(1u, passWaitingEvents(1200, passed));
  EXPECT_EQ(platformWaitForever, busyPassDue(5000)) << "the release kept for the script is not passed again";
  routeKeyEvent(KeyEvent{'K', 'K' + 0x100, 0, 5000});  // K pressed again: it passes, the script is busy
  routeKeyEvent(KeyEvent{'B', 'B' + 0x100, 1, 5100});  // a release of a press never seen waits
  EXPECT_EQ(900u, busyPassDue(5200));
  drainKeyEventRing();
  ASSERT_EQ(3u, inputArray.size());
  EXPECT_EQ("d:K u:K u:B", namesOf(inputArray.data(), 3));
  inputArray.clear();
}

// Mouse buttons waiting when the script becomes busy stay for it, and a
// later click waits behind them; the script reads them later with their
// places, in order.
TEST(KeyRoutes, WaitingButtonsStayForABusyScript) {
  resetKeyQueue();
  auto button = [](int up, uint32_t time) {
    KeyEvent event{0x01, 0, up, time};
    event.mouse = mouseButton;
    event.x = -150;
    event.y = 420;
    return event;
  };
  EXPECT_STREQ("q", routeName(routeKeyEvent(button(0, 0))));
  EXPECT_STREQ("q", routeName(routeKeyEvent(KeyEvent{'A', 'A' + 0x100, 0, 10})));
  EXPECT_STREQ("q", routeName(routeKeyEvent(button(1, 20))));
  KeyEvent passed[keyEventRingSize];
  ASSERT_EQ(1u, passWaitingEvents(1000, passed));
  EXPECT_EQ("d:A", namesOf(passed, 1));
  EXPECT_STREQ("b", routeName(routeKeyEvent(KeyEvent{'B', 'B' + 0x100, 0, 1100})));
  EXPECT_STREQ("q", routeName(routeKeyEvent(button(0, 1200)))) << "a later click waits behind the first";
  EXPECT_STREQ("q", routeName(routeKeyEvent(button(1, 1210))));
  drainKeyEventRing();
  ASSERT_EQ(4u, inputArray.size());
  for (const KeyEvent& e : inputArray) {
    EXPECT_EQ(mouseButton, e.mouse);
    EXPECT_EQ(-150, e.x);
    EXPECT_EQ(420, e.y);
  }
  EXPECT_EQ(0, inputArray[0].keyUp);
  EXPECT_EQ(1, inputArray[1].keyUp);
  EXPECT_EQ(1200, inputArray[2].time);
  inputArray.clear();
  EXPECT_STREQ("q", routeName(routeKeyEvent(button(0, 1300)))) << "the script looked: clicks wait for it again";
}

// A passed event goes out as it came, with the pass marker, counted as a
// pass the hook has not seen, while the script's flag is not raised. The
// hook's seeing it, however late, is what counts it off.
TEST(KeyRoutes, APassedEventGoesOutAsItCame) {
  const struct {
    const char* label;
    KeyEvent event;
    KeyInput expected;
  } cases[] = {
      {"a letter", KeyEvent{0x41, 0x1E, 0, 0}, KeyInput{0x41, 0x1E, 0}},
      {"its release", KeyEvent{0x41, 0x1E, 1, 0}, KeyInput{0x41, 0x1E, 0x0002}},
      {"right Ctrl, extended", KeyEvent{0xA3, 0xE01D, 0, 0}, KeyInput{0xA3, 0x1D, 0x0001}},
      {"the numpad's Enter, up", KeyEvent{0x0D, 0xE01C, 1, 0}, KeyInput{0x0D, 0x1C, 0x0003}},
      {"a character", KeyEvent{0xE7, 0, 0, 0, 0x3042}, KeyInput{0, 0x3042, 0x0004}},
      {"a character's release", KeyEvent{0xE7, 0, 1, 0, 0xE9}, KeyInput{0, 0xE9, 0x0006}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    passesUnseen.store(0);
    sendPassedEvent(c.event);
    ASSERT_EQ(1u, doubleSentKeys.size());
    const SentKey& sent = doubleSentKeys[0];
    EXPECT_EQ(c.expected.wVk, sent.input.wVk);
    EXPECT_EQ(c.expected.wScan, sent.input.wScan);
    EXPECT_EQ(c.expected.dwFlags, sent.input.dwFlags);
    EXPECT_EQ(ownPassMarker, sent.extraInfo);
    EXPECT_TRUE(sent.passingInputRaised);
    EXPECT_FALSE(sent.sendingInputRaised);
    EXPECT_TRUE(
        isOwnInjection(sent.sendingInputRaised, 0x10, sent.extraInfo, c.event.keyUp, sent.passingInputRaised));
    EXPECT_EQ(1u, passesUnseen.load()) << "unseen after the send's return";
    EXPECT_TRUE(seeOwnInjection(0x10, sent.extraInfo, c.event.keyUp)) << "the hook, late";
    EXPECT_EQ(0u, passesUnseen.load());
    EXPECT_FALSE(seeOwnInjection(0x10, sent.extraInfo, c.event.keyUp)) << "the same event a second time";
  }
  resetPlatformDouble();
  doubleSendRefused = true;
  sendPassedEvent(KeyEvent{0x41, 0x1E, 0, 0});
  EXPECT_EQ(0u, passesUnseen.load()) << "a send the system refused is no pass to see";
  doubleSendRefused = false;
}

// The handover keeps the order and refuses what does not fit whole.
TEST(KeyRoutes, ThePasserSendsWhatItWasHandedInOrder) {
  resetPlatformDouble();
  sendHandedOverEvents();
  ASSERT_EQ(passerQueueSize, passerRoom());
  KeyEvent events[passerQueueSize + 1];
  for (uint32_t i = 0; i <= passerQueueSize; ++i) events[i] = KeyEvent{0x41 + i % 26, 0x10, 0, i};
  EXPECT_FALSE(handOverToPasser(events, passerQueueSize + 1));
  EXPECT_FALSE(passerBehind());
  EXPECT_TRUE(handOverToPasser(events, 3));
  EXPECT_TRUE(passerBehind());
  EXPECT_EQ(passerQueueSize - 3, passerRoom());
  EXPECT_FALSE(handOverToPasser(events, passerQueueSize - 2));
  sendHandedOverEvents();
  EXPECT_FALSE(passerBehind());
  ASSERT_EQ(3u, doubleSentKeys.size());
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(0x41 + i, doubleSentKeys[i].input.wVk);
}

// A made-up release keeps the scan code the press came with.
TEST(KeyRoutes, AMadeUpReleaseHasThePressesScanCode) {
  resetKeyQueue();
  resetPlatformDouble();
  doubleClock = 500;
  routeKeyEvent(KeyEvent{0xA3, 0xE01D, 0, 10});
  releaseQueuedKeys();
  drainKeyEventRing();
  ASSERT_EQ(2u, inputArray.size());
  EXPECT_EQ(0xA3, inputArray[1].vkCode);
  EXPECT_EQ(0xE01D, inputArray[1].scanCode);
  EXPECT_EQ(1, inputArray[1].keyUp);
  EXPECT_EQ(500, inputArray[1].time);
}

}  // namespace
