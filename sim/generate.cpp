#include "sim/generate.h"

#include <algorithm>

#include "sim/timeline.h"

namespace {

struct Held {
  uint32_t key;
  uint64_t since;
};

// A timeline as it is being drawn: the steps so far, the keys down, and the
// key events counted so far (a repeating key's repeats once they end).
struct Drawing {
  RandomState& random;
  const std::vector<CheckKey>& keys;
  const std::vector<std::string>& contexts;
  std::vector<Step> steps;
  std::vector<Held> down;
  uint64_t now = 0;
  size_t events = 0;
  size_t atOnce = 0;       // key events since the last wait
  bool repeating = false;  // the key pressed last with r: is still down and no key was pressed since
  uint32_t repeatingKey = 0;
  uint64_t repeatingSince = 0;
};

// Repeats fall at since + 500, then every 33 ms, before until (the parser's rule).
size_t repeatsBefore(uint64_t since, uint64_t until) {
  const uint64_t first = since + timelineRepeatDelay;
  if (until <= first) return 0;
  return static_cast<size_t>((until - first + timelineRepeatEvery - 1) / timelineRepeatEvery);
}

void endRepeating(Drawing& d) {
  if (!d.repeating) return;
  d.events += repeatsBefore(d.repeatingSince, d.now);
  d.repeating = false;
}

bool physicallyDown(const Drawing& d, uint32_t key) {
  for (const Held& held : d.down)
    if (d.keys[held.key].physical == d.keys[key].physical) return true;
  return false;
}

bool press(Drawing& d) {
  std::vector<uint32_t> free;
  for (uint32_t key = 0; key < d.keys.size(); ++key)
    if (!physicallyDown(d, key)) free.push_back(key);
  if (free.empty()) return false;
  const uint32_t key = free[randomBelow(d.random, static_cast<uint32_t>(free.size()))];
  const bool repeats = randomChance(d.random, 35);
  endRepeating(d);
  d.steps.push_back(Step{repeats ? StepKind::repeatingPress : StepKind::press, key, 0});
  d.down.push_back(Held{key, d.now});
  ++d.events;
  ++d.atOnce;
  if (repeats) {
    d.repeating = true;
    d.repeatingKey = key;
    d.repeatingSince = d.now;
  }
  return true;
}

void release(Drawing& d, size_t which) {
  const uint32_t key = d.down[which].key;
  d.down.erase(d.down.begin() + static_cast<std::ptrdiff_t>(which));
  if (d.repeating && d.repeatingKey == key) endRepeating(d);
  d.steps.push_back(Step{StepKind::release, key, 0});
  ++d.events;
  ++d.atOnce;
}

// Mostly the key pressed first (a roll), else the last (keys nested inside
// a held one), or any.
size_t releaseChoice(Drawing& d) {
  const uint32_t r = randomBelow(d.random, 100);
  if (r < 60) return 0;
  if (r < 85) return d.down.size() - 1;
  return randomBelow(d.random, static_cast<uint32_t>(d.down.size()));
}

// With keys down: overlaps and rolls, taps, holds that cross the usual
// thresholds (200 ms, the repeat's 500 ms) and the longest holds. With none:
// the gaps of fast typing, and pauses past a script's timeouts.
uint64_t waitLength(Drawing& d) {
  const uint32_t r = randomBelow(d.random, 100);
  if (d.down.empty()) {
    if (r < 30) return randomBetween(d.random, 1, 40);
    if (r < 60) return randomBetween(d.random, 40, 300);
    if (r < 85) return randomBetween(d.random, 300, 1200);
    return randomBetween(d.random, 1200, 2500);
  }
  if (r < 35) return randomBetween(d.random, 1, 40);
  if (r < 65) return randomBetween(d.random, 40, 200);
  if (r < 85) return randomBetween(d.random, 200, 700);
  return randomBetween(d.random, 700, static_cast<uint32_t>(checkMaxHold));
}

// How long the oldest key may still be held (checkMaxHold in all).
uint64_t holdLeft(const Drawing& d) {
  if (d.down.empty()) return UINT64_MAX;
  const uint64_t held = d.now - d.down.front().since;
  return held < checkMaxHold ? checkMaxHold - held : 0;
}

// A wait, cut short where it would hold the oldest key too long; 1 ms at
// least, so that it always parts two moments.
void wait(Drawing& d, uint64_t ms) {
  ms = std::max<uint64_t>(1, std::min(ms, holdLeft(d)));
  d.now += ms;
  d.atOnce = 0;
  if (!d.steps.empty() && d.steps.back().kind == StepKind::wait)
    d.steps.back().ms += ms;
  else
    d.steps.push_back(Step{StepKind::wait, 0, ms});
}

// A key held for the longest hold is released before anything else, unless
// the moment is full.
bool releaseDueKey(Drawing& d) {
  if (holdLeft(d) != 0 || d.atOnce >= checkMaxAtOnce) return false;
  release(d, 0);
  return true;
}

// A key event may come unless the moment is full: then time passes first.
bool roomForEvent(Drawing& d) {
  if (d.atOnce < checkMaxAtOnce) return true;
  wait(d, randomBetween(d.random, 1, 40));
  return false;
}

// The world changes now and then, between key events as anywhere.
void maybeContext(Drawing& d, uint32_t percent) {
  if (d.contexts.empty() || !randomChance(d.random, percent)) return;
  d.steps.push_back(Step{StepKind::context, randomBelow(d.random, static_cast<uint32_t>(d.contexts.size())), 0});
}

void releaseAll(Drawing& d) {
  while (!d.down.empty()) {
    if (releaseDueKey(d)) continue;
    if (randomChance(d.random, 50))
      wait(d, randomBetween(d.random, 1, 200));
    else if (roomForEvent(d))
      release(d, releaseChoice(d));
  }
}

}  // namespace

std::vector<std::string> defaultCheckKeyNames(const KeyLayout& layout) {
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  for (const char* name : {"space", "enter", "backspace", "lshift", "rshift", "lctrl", "rctrl", "lalt", "ralt",
                           "lwin", "rwin", "capslock", "eisu", "zenkaku", "muhenkan", "henkan", "kana"})
    if (findKeyByName(layout, name)) names.emplace_back(name);
  return names;
}

namespace {

// A key as a timeline's token takes it: false when the name is none.
bool checkKeyNamed(const std::string& name, const KeyLayout& layout, CheckKey& key) {
  const Timeline press = parseTimeline("d:" + name, layout);
  if (name.empty() || name.find_first_of("# \t\r\n\v\f") != std::string::npos || !press.ok ||
      press.events.size() != 1)
    return false;
  const TimelineEvent& event = press.events[0];
  const uint32_t scan = event.scanCode | (event.extended ? 0xE000u : 0u);
  key = CheckKey{name, scan != 0 ? scan : 0x10000 + event.vkCode};
  return true;
}

}  // namespace

// Each name as a timeline's token takes it: one key, by name, vk: or sc:;
// blanks around a name do not count.
bool checkKeysFromNames(const std::string& names, const KeyLayout& layout, std::vector<CheckKey>& keys,
                        std::string& error) {
  std::vector<std::string> list;
  if (names.empty()) {
    list = defaultCheckKeyNames(layout);
  } else {
    for (size_t begin = 0;;) {
      const size_t comma = names.find(',', begin);
      std::string name = names.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      list.push_back(name);
      if (comma == std::string::npos) break;
      begin = comma + 1;
    }
  }
  keys.clear();
  for (const std::string& name : list) {
    CheckKey key;
    if (!checkKeyNamed(name, layout, key)) {
      error = "--keys: \"" + name + "\" is no key of the timeline (a name of the " + layout.name +
              " layout, vk:0xNN or sc:0xNNNN)";
      return false;
    }
    keys.push_back(key);
  }
  return true;
}

std::vector<std::string> addNamedCheckKeys(const std::vector<std::string>& named, const KeyLayout& layout,
                                           std::vector<CheckKey>& keys) {
  std::vector<std::string> added;
  for (const std::string& name : named) {
    CheckKey key;
    if (!findKeyByName(layout, name.c_str()) || !checkKeyNamed(name, layout, key)) continue;
    const bool known =
        std::any_of(keys.begin(), keys.end(), [&key](const CheckKey& k) { return k.physical == key.physical; });
    if (known) continue;
    keys.push_back(key);
    added.push_back(name);
  }
  return added;
}

std::vector<std::string> checkContexts(const std::vector<std::string>& apps) {
  std::vector<std::string> contexts;
  for (const std::string& app : apps) contexts.push_back("app:" + app);
  for (const char* ime : {"ime:on", "ime:off", "imemode:0x0", "imemode:0x9", "imemode:0x19", "imemode:0x1b",
                          "imemode:0x13", "imemode:0x18"})
    contexts.emplace_back(ime);
  return contexts;
}

std::vector<Step> generateTimeline(RandomState& random, const std::vector<CheckKey>& keys, size_t targetEvents,
                                   const std::vector<std::string>& contexts) {
  Drawing d{random, keys, contexts, {}, {}};
  maybeContext(d, 70);
  while (!keys.empty() && d.events + d.down.size() < targetEvents) {
    if (releaseDueKey(d)) continue;
    maybeContext(d, 4);
    const uint32_t pressWeight = d.down.size() >= checkMaxKeysDown ? 0 : d.down.empty() ? 60 : 30;
    const uint32_t releaseWeight = d.down.empty() ? 0 : 15 + 10 * static_cast<uint32_t>(d.down.size());
    const uint32_t r = randomBelow(random, pressWeight + releaseWeight + 40);
    if (r >= pressWeight + releaseWeight) {
      wait(d, waitLength(d));
    } else if (!roomForEvent(d)) {
      continue;
    } else if (r < pressWeight) {
      if (!press(d)) release(d, releaseChoice(d));
    } else {
      release(d, releaseChoice(d));
    }
  }
  releaseAll(d);
  return d.steps;
}

std::string timelineText(const std::vector<Step>& steps, const std::vector<CheckKey>& keys,
                         const std::vector<std::string>& contexts) {
  std::string text;
  for (const Step& step : steps) {
    if (!text.empty()) text += ' ';
    switch (step.kind) {
      case StepKind::press:
        text += "d:" + keys[step.key].name;
        break;
      case StepKind::repeatingPress:
        text += "r:" + keys[step.key].name;
        break;
      case StepKind::release:
        text += "u:" + keys[step.key].name;
        break;
      case StepKind::wait:
        text += "t:" + std::to_string(step.ms);
        break;
      case StepKind::context:
        text += contexts[step.key];
        break;
    }
  }
  return text.empty() ? "t:0" : text;
}

// Counted as the parser hands them out: a repeating key's repeats fall
// before the next press of any key, its own release or the end.
size_t keyEventCount(const std::vector<Step>& steps) {
  size_t events = 0;
  uint64_t now = 0, since = 0;
  bool repeating = false;
  uint32_t repeatingKey = 0;
  for (const Step& step : steps) {
    switch (step.kind) {
      case StepKind::wait:
        now += step.ms;
        continue;
      case StepKind::context:
        continue;
      case StepKind::press:
      case StepKind::repeatingPress:
      case StepKind::release:
        break;
    }
    const bool ends = step.kind != StepKind::release || step.key == repeatingKey;
    if (repeating && ends) {
      events += repeatsBefore(since, now);
      repeating = false;
    }
    ++events;
    if (step.kind == StepKind::repeatingPress) {
      repeating = true;
      repeatingKey = step.key;
      since = now;
    }
  }
  if (repeating) events += repeatsBefore(since, now);
  return events;
}
