// The checker's pure parts: its random numbers, its timelines and their
// shrinking, without a script (the properties asked of a failing script are
// the predicates here). Run in both builds, so that a seed is seen to give
// the same timelines on each.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/generate.h"
#include "sim/random.h"
#include "sim/shrink.h"
#include "sim/timeline.h"

namespace {

std::vector<CheckKey> defaultKeys() {
  std::vector<CheckKey> keys;
  std::string error;
  EXPECT_TRUE(checkKeysFromNames("", japaneseLayout(), keys, error)) << error;
  return keys;
}

std::vector<Step> drawn(uint64_t seed, size_t events, const std::vector<CheckKey>& keys,
                        const std::vector<std::string>& contexts = {}) {
  RandomState random = seededRandom(seed, 0);
  return generateTimeline(random, keys, events, contexts);
}

const std::vector<std::string> twoApps = checkContexts({"notepad.exe:Notepad", "other.exe:Other"});

TEST(CheckRandom, IsPcg32) {
  // The first outputs of the PCG32 reference for pcg32_srandom_r(42, 54).
  RandomState random = pcgRandom(42, 54);
  const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t value : expected) EXPECT_EQ(nextRandom(random), value);
}

TEST(CheckRandom, BoundsAreKeptAndReached) {
  RandomState random = seededRandom(7, 3);
  std::set<uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t r = randomBetween(random, 5, 9);
    ASSERT_GE(r, 5u);
    ASSERT_LE(r, 9u);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(randomBelow(random, 1), 0u);
}

TEST(CheckKeys, NamesAndErrors) {
  std::vector<CheckKey> keys;
  std::string error;
  ASSERT_TRUE(checkKeysFromNames("a,CapsLock,eisu,vk:0xe8,sc:0xe01d", japaneseLayout(), keys, error)) << error;
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].name, "a");
  EXPECT_EQ(keys[1].physical, keys[2].physical);  // one key, two virtual keys
  EXPECT_NE(keys[0].physical, keys[1].physical);
  EXPECT_NE(keys[3].physical, keys[4].physical);
  for (const char* bad : {"a,,b", "nokey", "a b", "t:5", "a#x", ""}) {
    if (!*bad) continue;
    EXPECT_FALSE(checkKeysFromNames(bad, japaneseLayout(), keys, error)) << bad;
    EXPECT_NE(error.find("--keys"), std::string::npos);
  }
  // No names: letters, digits, space, Enter, Backspace, both sides'
  // modifiers, Caps Lock and the Japanese keys.
  ASSERT_TRUE(checkKeysFromNames("", japaneseLayout(), keys, error));
  std::set<std::string> names;
  for (const CheckKey& key : keys) names.insert(key.name);
  for (const char* name :
       {"a",     "z",    "0",    "9",    "space", "enter",    "backspace", "lshift",   "rshift", "lctrl",
        "rctrl", "lalt", "ralt", "lwin", "rwin",  "capslock", "zenkaku",   "muhenkan", "henkan", "kana"})
    EXPECT_TRUE(names.count(name)) << name;
}

// The keys a script names join the default ones once each, as physical keys
// (a named key the defaults have, under its own name or another, adds
// nothing), and only when the layout has them.
TEST(CheckKeys, TheKeysTheScriptNames) {
  std::vector<CheckKey> keys;
  std::string error;
  ASSERT_TRUE(checkKeysFromNames("", japaneseLayout(), keys, error));
  const size_t defaults = keys.size();
  const std::vector<std::string> added =
      addNamedCheckKeys({"tab", "a", "eisu", "lbracket", "tab", "quote", "esc"}, japaneseLayout(), keys);
  EXPECT_EQ(added, (std::vector<std::string>{"tab", "lbracket", "esc"}));
  ASSERT_EQ(keys.size(), defaults + 3);
  for (size_t i = defaults; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].name, added[i - defaults]);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(keys[j].physical, keys[i].physical) << keys[i].name;
  }
}

TEST(CheckTimelines, TheSameSeedGivesTheSameTimelines) {
  const std::vector<CheckKey> keys = defaultKeys();
  for (uint64_t seed : {0ull, 1ull, 99ull, 18446744073709551615ull}) {
    const std::string first = timelineText(drawn(seed, 40, keys), keys);
    EXPECT_EQ(first, timelineText(drawn(seed, 40, keys), keys));
    EXPECT_NE(first, timelineText(drawn(seed + 1, 40, keys), keys));
  }
  RandomState a = seededRandom(5, 0), b = seededRandom(5, 1);
  EXPECT_NE(timelineText(generateTimeline(a, keys, 40), keys), timelineText(generateTimeline(b, keys, 40), keys));
}

// The generator's output for one seed, as every build must draw it: it
// changes only when the generator does, and then old seeds mean new
// timelines.
TEST(CheckTimelines, OneSeedOnEveryPlatform) {
  const std::vector<CheckKey> keys = defaultKeys();
  EXPECT_EQ(timelineText(drawn(2024, 12, keys), keys),
            "d:6 t:37 d:lwin t:413 u:6 t:1087 u:lwin t:836 r:3 t:1274 d:lshift u:3 u:lshift");
}

// What the timelines of many seeds hold, measured from the parsed events.
struct Mix {
  uint64_t longestHold = 0, shortestHold = UINT64_MAX, longestPause = 0;
  size_t mostDown = 0, mostAtOnce = 0, repeats = 0, rolls = 0, taps = 0;
  std::set<std::string> keysUsed;
};

void measure(const std::vector<Step>& steps, const std::vector<CheckKey>& keys, Mix& mix,
             const std::vector<std::string>& contexts = {}) {
  const Timeline timeline = parseTimeline(timelineText(steps, keys, contexts));
  ASSERT_TRUE(timeline.ok);
  std::map<uint32_t, uint64_t> down;  // scan and vk -> press time
  std::vector<uint32_t> order;
  uint64_t lastRelease = 0, momentAt = UINT64_MAX;
  size_t atOnce = 0;
  for (const TimelineEvent& e : timeline.events) {
    const uint32_t id = (e.scanCode | (e.extended ? 0xE000u : 0u)) << 8 | e.vkCode;
    if (e.at == momentAt)
      ++atOnce;
    else
      atOnce = 1, momentAt = e.at;
    if (e.action != TimelineAction::press && e.action != TimelineAction::release) continue;
    if (e.action == TimelineAction::press) {
      if (down.count(id)) {
        ++mix.repeats;
        continue;
      }
      if (down.empty() && e.at > lastRelease) mix.longestPause = std::max(mix.longestPause, e.at - lastRelease);
      down[id] = e.at;
      order.push_back(id);
      mix.mostDown = std::max(mix.mostDown, down.size());
    } else {
      ASSERT_TRUE(down.count(id));
      const uint64_t hold = e.at - down[id];
      mix.longestHold = std::max(mix.longestHold, hold);
      mix.shortestHold = std::min(mix.shortestHold, hold);
      if (hold < 150 && down.size() == 1) ++mix.taps;
      if (order.size() >= 2 && order.front() == id) ++mix.rolls;  // the first of two or more let go first
      down.erase(id);
      order.erase(std::find(order.begin(), order.end(), id));
      lastRelease = e.at;
    }
  }
  EXPECT_TRUE(down.empty()) << "every key is released by the end";
  size_t keyEvents = 0;
  for (const TimelineEvent& e : timeline.events)
    keyEvents += e.action == TimelineAction::press || e.action == TimelineAction::release;
  EXPECT_EQ(keyEventCount(steps), keyEvents);
  mix.mostAtOnce = std::max(mix.mostAtOnce, atOnce);
  for (const Step& step : steps)
    if (step.kind != StepKind::wait && step.kind != StepKind::context) mix.keysUsed.insert(keys[step.key].name);
}

TEST(CheckTimelines, MixTapsHoldsRollsRepeatsAndPauses) {
  const std::vector<CheckKey> keys = defaultKeys();
  Mix mix;
  for (uint64_t seed = 0; seed < 300; ++seed) {
    const std::vector<Step> steps = drawn(seed, 2 + seed % 79, keys);
    ASSERT_TRUE(wellFormed(steps, keys)) << timelineText(steps, keys);
    measure(steps, keys, mix);
  }
  EXPECT_LE(mix.mostDown, checkMaxKeysDown);
  EXPECT_EQ(mix.mostDown, checkMaxKeysDown);
  EXPECT_LE(mix.longestHold, checkMaxHold + 1);
  EXPECT_GE(mix.longestHold, 1400u);
  EXPECT_LE(mix.shortestHold, 5u);
  EXPECT_GE(mix.longestPause, 1200u);  // past a script's timeouts
  EXPECT_GT(mix.repeats, 100u);
  EXPECT_GT(mix.rolls, 100u);
  EXPECT_GT(mix.taps, 100u);
  EXPECT_EQ(mix.keysUsed.size(), keys.size());
}

// The program in front and the IME change between the keys, every context
// now and then, the first often at the start; the keys are drawn as before.
TEST(CheckTimelines, ContextsAmongTheKeys) {
  const std::vector<CheckKey> keys = defaultKeys();
  Mix mix;
  std::map<std::string, size_t> seen;
  size_t atStart = 0;
  for (uint64_t seed = 0; seed < 300; ++seed) {
    const std::vector<Step> steps = drawn(seed, 2 + seed % 79, keys, twoApps);
    ASSERT_TRUE(wellFormed(steps, keys)) << timelineText(steps, keys, twoApps);
    measure(steps, keys, mix, twoApps);
    for (const Step& step : steps)
      if (step.kind == StepKind::context) ++seen[twoApps[step.key]];
    atStart += !steps.empty() && steps[0].kind == StepKind::context;
  }
  EXPECT_EQ(seen.size(), twoApps.size());
  for (const auto& [context, count] : seen) EXPECT_GE(count, 20u) << context;
  EXPECT_GE(atStart, 150u);
  EXPECT_EQ(mix.keysUsed.size(), keys.size());
  EXPECT_GT(mix.repeats, 100u);
}

TEST(CheckTimelines, OnlyTheKeysGiven) {
  std::vector<CheckKey> keys;
  std::string error;
  ASSERT_TRUE(checkKeysFromNames("capslock,eisu", japaneseLayout(), keys, error));
  for (uint64_t seed = 0; seed < 50; ++seed) {
    const std::vector<Step> steps = drawn(seed, 30, keys);
    EXPECT_TRUE(wellFormed(steps, keys));  // the two names are one key, never down together
    for (const Step& step : steps) EXPECT_LT(step.key, 2u);
  }
}

TEST(CheckShrink, WellFormedTimelines) {
  std::vector<CheckKey> keys;
  std::string error;
  ASSERT_TRUE(checkKeysFromNames("a,b,capslock,eisu", japaneseLayout(), keys, error));
  const auto steps = [](std::initializer_list<Step> list) { return std::vector<Step>(list); };
  const Step da{StepKind::press, 0, 0}, ua{StepKind::release, 0, 0}, db{StepKind::press, 1, 0},
      ub{StepKind::release, 1, 0}, dc{StepKind::press, 2, 0}, uc{StepKind::release, 2, 0},
      de{StepKind::press, 3, 0}, ue{StepKind::release, 3, 0}, t1{StepKind::wait, 0, 1}, t0{StepKind::wait, 0, 0};
  EXPECT_TRUE(wellFormed(steps({}), keys));
  EXPECT_TRUE(wellFormed(steps({da, db, ua, ub}), keys));
  EXPECT_FALSE(wellFormed(steps({da}), keys));
  EXPECT_FALSE(wellFormed(steps({ua, da}), keys));
  EXPECT_FALSE(wellFormed(steps({da, da, ua, ua}), keys));
  EXPECT_FALSE(wellFormed(steps({dc, de, uc, ue}), keys));  // one key
  EXPECT_TRUE(wellFormed(steps({dc, uc, de, ue}), keys));
  EXPECT_FALSE(wellFormed(steps({da, ua, db, ub, da}), keys));
  EXPECT_FALSE(wellFormed(steps({da, ua, db, ub, t0, da, ua}), keys));  // five at one moment
  EXPECT_TRUE(wellFormed(steps({da, ua, db, ub, t1, da, ua}), keys));
}

struct ShrinkCase {
  const char* label;
  StillFails fails;  // over the parsed events
  size_t events;     // what the shortest timeline has
  const char* text;  // the shrunk timeline, or "" to check only its events
};

// A fault of the timeline alone, read from its events.
StillFails onEvents(bool (*fault)(const Timeline&), const std::vector<CheckKey>& keys) {
  return
      [fault, &keys](const std::vector<Step>& steps) { return fault(parseTimeline(timelineText(steps, keys))); };
}

bool rolled(const Timeline& t) {  // a pressed, then b pressed before a's release, a released before b
  int state = 0;
  for (const TimelineEvent& e : t.events) {
    const bool press = e.action == TimelineAction::press;
    if (state == 0 && press && e.vkCode == 'A')
      state = 1;
    else if (state == 1 && !press && e.vkCode == 'A')
      state = 0;
    else if (state == 1 && press && e.vkCode == 'B')
      state = 2;
    else if (state == 2 && !press && e.vkCode == 'A')
      return true;
  }
  return false;
}
bool seventeen(const Timeline& t) { return t.events.size() >= 17; }
bool heldLong(const Timeline& t) {
  std::map<uint32_t, uint64_t> since;
  for (const TimelineEvent& e : t.events) {
    if (e.action == TimelineAction::press && !since.count(e.vkCode)) since[e.vkCode] = e.at;
    if (e.action == TimelineAction::release) {
      if (e.at - since[e.vkCode] >= 700) return true;
      since.erase(e.vkCode);
    }
  }
  return false;
}
bool kana(const Timeline& t) {
  for (const TimelineEvent& e : t.events)
    if (e.vkCode == 0xF2) return true;
  return false;
}
bool repeated(const Timeline& t) {
  std::set<uint32_t> down;
  for (const TimelineEvent& e : t.events) {
    if (e.action == TimelineAction::release)
      down.erase(e.vkCode);
    else if (!down.insert(e.vkCode).second)
      return true;
  }
  return false;
}

TEST(CheckShrink, ToTheShortestTimeline) {
  const std::vector<CheckKey> keys = defaultKeys();
  const ShrinkCase cases[] = {
      {"a roll of a and b", onEvents(rolled, keys), 4, ""},
      {"17 key events, which only a repeat makes odd", onEvents(seventeen, keys), 17, ""},
      {"a key held 700 ms", onEvents(heldLong, keys), 2, "d:a t:700 u:a"},
      {"a rare key", onEvents(kana, keys), 2, "d:kana u:kana"},
      {"a repeat", onEvents(repeated, keys), 3, "r:a t:501 u:a"},
  };
  for (const ShrinkCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The first drawn timelines that show the fault, shrunk each.
    int found = 0;
    for (uint64_t seed = 0; seed < 2000 && found < 3; ++seed) {
      const std::vector<Step> start = drawn(seed, 60, keys);
      if (!c.fails(start)) continue;
      ++found;
      const Shrinking shrunk = shrinkTimeline(start, keys, c.fails, 4000);
      const std::string text = timelineText(shrunk.steps, keys);
      EXPECT_TRUE(c.fails(shrunk.steps)) << text;
      EXPECT_TRUE(wellFormed(shrunk.steps, keys)) << text;
      EXPECT_EQ(keyEventCount(shrunk.steps), c.events) << text;
      if (*c.text) {
        EXPECT_EQ(text, c.text);
      }
      EXPECT_LT(shrunk.runs, 4000u);
    }
    EXPECT_EQ(found, 3);
  }
}

// The a key pressed with Notepad in front and the IME open: the shrunk
// timeline keeps the two contexts that the fault needs, and no other.
bool inNotepadWithIme(const Timeline& t) {
  bool notepad = false, ime = false;
  for (const TimelineEvent& e : t.events) {
    if (e.action == TimelineAction::foreground) notepad = e.program == "notepad.exe";
    if (e.action == TimelineAction::imeOn || e.action == TimelineAction::imeOff)
      ime = e.action == TimelineAction::imeOn;
    if (e.action == TimelineAction::press && e.vkCode == 'A' && notepad && ime) return true;
  }
  return false;
}

TEST(CheckShrink, KeepsTheContextsTheFaultNeeds) {
  const std::vector<CheckKey> keys = defaultKeys();
  const StillFails fails = [&keys](const std::vector<Step>& steps) {
    return inNotepadWithIme(parseTimeline(timelineText(steps, keys, twoApps)));
  };
  int found = 0;
  for (uint64_t seed = 0; seed < 3000 && found < 3; ++seed) {
    const std::vector<Step> start = drawn(seed, 60, keys, twoApps);
    if (!fails(start)) continue;
    ++found;
    const Shrinking shrunk = shrinkTimeline(start, keys, fails, 4000);
    const std::string text = timelineText(shrunk.steps, keys, twoApps);
    EXPECT_TRUE(text == "app:notepad.exe:Notepad ime:on d:a u:a" ||
                text == "ime:on app:notepad.exe:Notepad d:a u:a")
        << text;
  }
  EXPECT_EQ(found, 3);
}

// A fault that no shorter timeline shows: the timeline comes back as it
// was, after as many runs as allowed.
TEST(CheckShrink, StopsAtTheLimitOfRuns) {
  const std::vector<CheckKey> keys = defaultKeys();
  const std::vector<Step> start = drawn(3, 60, keys);
  size_t runs = 0;
  const Shrinking shrunk = shrinkTimeline(
      start, keys, [&](const std::vector<Step>&) { return ++runs, false; }, 5);
  EXPECT_EQ(runs, 5u);
  EXPECT_EQ(shrunk.runs, 5u);
  EXPECT_EQ(timelineText(shrunk.steps, keys), timelineText(start, keys));
}

}  // namespace
