#include "sim/timeline.h"

#include "sim/keynames.h"

namespace {

struct Token {
  std::string_view text;
  size_t line;
  size_t column;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

bool equals(std::string_view text, std::string_view word) {
  return text.size() == word.size() && startsWith(text, word);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "0x" and one to maxDigits hex digits; -1 when the text is not that.
int64_t readHex(std::string_view text, size_t maxDigits) {
  if (!startsWith(text, "0x")) return -1;
  text.remove_prefix(2);
  if (text.empty() || text.size() > maxDigits) return -1;
  int64_t value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Decimal digits only; -1 when the text is not that, -2 when it is too large.
int64_t readMilliseconds(std::string_view text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > static_cast<int64_t>(timelineMaxStep)) return -2;
  }
  return value;
}

struct KeyReading {
  bool ok;
  uint32_t vkCode;
  uint32_t hookScan;  // with 0xE000 for an extended key
  std::string reason;
};

// A key by name, by virtual key or by scan code; the code not given is taken
// from the named key that has the given one, or is 0.
KeyReading readKey(std::string_view key, const KeyLayout& layout) {
  if (key.empty()) return {false, 0, 0, "a key name must follow"};
  if (startsWith(key, "char:")) {  // as the system hands a character over: VK_PACKET, the unit as its scan code
    const std::string_view unit = key.substr(5);
    const int64_t code = startsWith(unit, "u+") ? readHex("0x" + std::string(unit.substr(2)), 4) : -1;
    if (code < 0) return {false, 0, 0, "char: takes U+ and one to four hex digits"};
    return {true, timelinePacketKey, static_cast<uint32_t>(code), ""};
  }
  if (startsWith(key, "vk:") && key.find(':', 3) != std::string_view::npos) {
    const size_t colon = key.find(':', 3);
    const int64_t vk = readHex(key.substr(3, colon - 3), 2);
    const std::string_view rest = key.substr(colon + 1);
    const int64_t sc = startsWith(rest, "sc:") ? readHex(rest.substr(3), 4) : -1;
    if (vk < 0 || sc < 0) return {false, 0, 0, "vk:0xNN:sc:0xNNNN takes both codes in hex"};
    return {true, static_cast<uint32_t>(vk), static_cast<uint32_t>(sc), ""};
  }
  if (startsWith(key, "vk:")) {
    const int64_t vk = readHex(key.substr(3), 2);
    if (vk < 0) return {false, 0, 0, "vk: takes 0x and one or two hex digits"};
    const KeyName* named = findKeyByVk(layout, static_cast<uint32_t>(vk));
    return {true, static_cast<uint32_t>(vk), named ? named->scanCode : 0, ""};
  }
  if (startsWith(key, "sc:")) {
    const int64_t sc = readHex(key.substr(3), 4);
    if (sc < 0) return {false, 0, 0, "sc: takes 0x and one to four hex digits"};
    const KeyName* named = findKeyByScan(layout, static_cast<uint32_t>(sc));
    return {true, named ? named->vkCode : 0, static_cast<uint32_t>(sc), ""};
  }
  if (const KeyName* named = findKeyByName(layout, key)) return {true, named->vkCode, named->scanCode, ""};
  std::string reason = std::string("no key has this name in the ") + layout.name + " layout";
  for (const KeyLayout* other : {&japaneseLayout(), &usLayout()})
    if (other != &layout && findKeyByName(*other, key))
      reason += std::string(" (the ") + other->name + " layout has it: --layout " + other->name + ")";
  return {false, 0, 0, reason};
}

bool fail(Timeline& timeline, const Token& token, std::string reason) {
  timeline.ok = false;
  timeline.events.clear();
  timeline.error = TimelineError{std::string(token.text), token.line, token.column, std::move(reason)};
  return false;
}

bool addKey(Timeline& timeline, const Token& token, TimelineAction action, uint64_t now, const KeyLayout& layout) {
  const KeyReading key = readKey(token.text.substr(2), layout);
  if (!key.ok) return fail(timeline, token, key.reason);
  // The hook's structure carries the extended marker as a flag of its own.
  const bool extended = key.vkCode != timelinePacketKey && (key.hookScan & 0xE000) == 0xE000;
  const uint32_t scan = extended ? key.hookScan & ~uint32_t{0xE000} : key.hookScan;
  timeline.events.push_back(TimelineEvent{now, action, key.vkCode, scan, extended});
  return true;
}

// app:PROGRAM:CLASS or app:none. A program's file name has no colon, a class
// name may have one: the first colon ends the program.
bool addForeground(Timeline& timeline, const Token& token, uint64_t now) {
  const std::string_view names = token.text.substr(4);
  TimelineEvent event{now, TimelineAction::foreground, 0, 0, false};
  if (!equals(names, "none")) {
    const size_t colon = names.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == names.size())
      return fail(timeline, token, "app: takes PROGRAM:CLASS or none");
    if (colon > timelineMaxName || names.size() - colon - 1 > timelineMaxName)
      return fail(timeline, token, "app: takes names of at most " + std::to_string(timelineMaxName) + " bytes");
    event.program = names.substr(0, colon);
    event.windowClass = names.substr(colon + 1);
  }
  timeline.events.push_back(std::move(event));
  return true;
}

// imemode:0xNN... or imemode:NN..., below 2^32.
bool addImeMode(Timeline& timeline, const Token& token, uint64_t now) {
  const std::string_view value = token.text.substr(8);
  int64_t mode = readHex(value, 8);
  if (mode < 0) mode = readMilliseconds(value);  // the same range in decimal
  if (mode < 0)
    return fail(timeline, token, "imemode: takes 0x and one to eight hex digits, or a number below 2^32");
  TimelineEvent event{now, TimelineAction::imeMode, 0, 0, false};
  event.imeMode = static_cast<uint32_t>(mode);
  timeline.events.push_back(std::move(event));
  return true;
}

// A signed whole number of at most digits digits, with nothing after it
// but what stop allows; false when there is none.
bool readSigned(std::string_view text, size_t& used, int32_t& value) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const size_t first = i;
  int64_t n = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 7) n = n * 10 + (text[i++] - '0');
  if (i == first || (i < text.size() && text[i] >= '0' && text[i] <= '9')) return false;
  used = i;
  value = static_cast<int32_t>(negative ? -n : n);
  return true;
}

// wheel:DELTA and hwheel:DELTA, DELTA from -32768 to 32767 and not 0.
bool addWheel(Timeline& timeline, const Token& token, uint64_t now, bool horizontal) {
  const std::string_view value = token.text.substr(horizontal ? 7 : 6);
  size_t used = 0;
  int32_t delta = 0;
  if (!readSigned(value, used, delta) || used != value.size() || delta == 0 || delta < -32768 || delta > 32767)
    return fail(timeline, token, "a wheel's turn is a whole number from -32768 to 32767, not 0 (120 a notch)");
  TimelineEvent event{now, TimelineAction::wheel, 0, 0, false};
  event.delta = delta;
  event.horizontal = horizontal;
  timeline.events.push_back(std::move(event));
  return true;
}

// move:X,Y, each of at most 7 digits, either signed.
bool addPointer(Timeline& timeline, const Token& token, uint64_t now) {
  const std::string_view value = token.text.substr(5);
  size_t used = 0, usedY = 0;
  int32_t x = 0, y = 0;
  if (!readSigned(value, used, x) || used >= value.size() || value[used] != ',' ||
      !readSigned(value.substr(used + 1), usedY, y) || used + 1 + usedY != value.size())
    return fail(timeline, token, "move: takes the pointer's place as X,Y in pixels");
  TimelineEvent event{now, TimelineAction::pointer, 0, 0, false};
  event.x = x;
  event.y = y;
  timeline.events.push_back(std::move(event));
  return true;
}

bool addToken(Timeline& timeline, const Token& token, uint64_t& now, const KeyLayout& layout) {
  const std::string_view text = token.text;
  if (startsWith(text, "d:")) return addKey(timeline, token, TimelineAction::press, now, layout);
  if (startsWith(text, "u:")) return addKey(timeline, token, TimelineAction::release, now, layout);
  if (startsWith(text, "t:")) {
    const int64_t step = readMilliseconds(text.substr(2));
    if (step == -1) return fail(timeline, token, "t: takes a whole number of milliseconds");
    if (step == -2) return fail(timeline, token, "t: takes at most 4294967295 milliseconds");
    now += static_cast<uint64_t>(step);
    return true;
  }
  if (startsWith(text, "app:")) return addForeground(timeline, token, now);
  if (startsWith(text, "imemode:")) return addImeMode(timeline, token, now);
  if (startsWith(text, "wheel:")) return addWheel(timeline, token, now, false);
  if (startsWith(text, "hwheel:")) return addWheel(timeline, token, now, true);
  if (startsWith(text, "move:")) return addPointer(timeline, token, now);
  if (equals(text, "ime:on")) {
    timeline.events.push_back(TimelineEvent{now, TimelineAction::imeOn, 0, 0, false});
    return true;
  }
  if (equals(text, "ime:off")) {
    timeline.events.push_back(TimelineEvent{now, TimelineAction::imeOff, 0, 0, false});
    return true;
  }
  return fail(timeline, token, "not d:KEY, u:KEY, t:MS, ime:on, ime:off, wheel:DELTA or move:X,Y");
}

// The key that the keyboard repeats now, if any: the one pressed last by r:.
struct Repeating {
  bool active = false;
  TimelineEvent press;  // what each repeat hands the hook
  uint64_t next = 0;    // when the next repeat falls due
  uint64_t every = 0;
  Token token;       // the r: that began it, named when there are too many
  size_t count = 0;  // repeats so far in the timeline, all keys
};

// The repeats due before a token at now, in order of time.
bool addRepeatsBefore(Timeline& timeline, Repeating& repeating, uint64_t now) {
  if (!repeating.active) return true;
  for (; repeating.next < now; repeating.next += repeating.every) {
    if (++repeating.count > timelineMaxRepeats)
      return fail(timeline, repeating.token,
                  "the keys repeat more than " + std::to_string(timelineMaxRepeats) + " times in the timeline");
    TimelineEvent repeat = repeating.press;
    repeat.at = repeating.next;
    timeline.events.push_back(repeat);
  }
  return true;
}

// A press of any key ends the repeating, and so does the release of the
// repeating key itself.
void endRepeating(Repeating& repeating, std::string_view text, const KeyLayout& layout) {
  if (!repeating.active) return;
  if (startsWith(text, "d:") || startsWith(text, "r:")) {
    repeating.active = false;
  } else if (startsWith(text, "u:")) {
    const KeyReading key = readKey(text.substr(2), layout);
    const TimelineEvent& press = repeating.press;
    if (key.ok && key.vkCode == press.vkCode && key.hookScan == (press.scanCode | (press.extended ? 0xE000u : 0u)))
      repeating.active = false;
  }
}

// r:KEY or r:KEY:DELAY:EVERY: the press, and the key repeating from then on.
bool addRepeatingKey(Timeline& timeline, const Token& token, uint64_t now, Repeating& repeating,
                     const KeyLayout& layout) {
  std::string_view key = token.text.substr(2);
  int64_t delay = timelineRepeatDelay, every = timelineRepeatEvery;
  if (!readKey(key, layout).ok) {
    const size_t last = key.rfind(':');
    const size_t before =
        last == std::string_view::npos || last == 0 ? std::string_view::npos : key.rfind(':', last - 1);
    if (before == std::string_view::npos) {
      if (last != std::string_view::npos && !startsWith(key, "vk:") && !startsWith(key, "sc:"))
        return fail(timeline, token, "r: takes KEY, or KEY:DELAY:EVERY in whole milliseconds");
      return addKey(timeline, token, TimelineAction::press, now, layout);  // names what is wrong with the key
    }
    delay = readMilliseconds(key.substr(before + 1, last - before - 1));
    every = readMilliseconds(key.substr(last + 1));
    if (delay == -1 || every == -1)
      return fail(timeline, token, "r: takes KEY, or KEY:DELAY:EVERY in whole milliseconds");
    if (delay == -2 || every == -2 || delay == 0 || every == 0)
      return fail(timeline, token, "r: takes a delay and an interval of 1 to 4294967295 milliseconds");
    key = key.substr(0, before);
    const KeyReading reading = readKey(key, layout);
    if (!reading.ok) return fail(timeline, token, reading.reason);
  }
  const Token press{token.text.substr(0, 2 + key.size()), token.line, token.column};
  if (!addKey(timeline, press, TimelineAction::press, now, layout)) return false;
  repeating.active = true;
  repeating.press = timeline.events.back();
  repeating.next = now + static_cast<uint64_t>(delay);
  repeating.every = static_cast<uint64_t>(every);
  repeating.token = token;
  return true;
}

}  // namespace

Timeline parseTimeline(std::string_view text, const KeyLayout& layout) {
  Timeline timeline;
  Repeating repeating;
  uint64_t now = 0;
  size_t line = 1, lineStart = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = ++i;
    } else if (isSpace(c)) {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else {
      const size_t begin = i;
      while (i < text.size() && !isSpace(text[i]) && text[i] != '#') ++i;
      const Token token{text.substr(begin, i - begin), line, begin - lineStart + 1};
      if (!addRepeatsBefore(timeline, repeating, now)) return timeline;
      endRepeating(repeating, token.text, layout);
      if (startsWith(token.text, "r:")) {
        if (!addRepeatingKey(timeline, token, now, repeating, layout)) return timeline;
      } else if (!addToken(timeline, token, now, layout)) {
        return timeline;
      }
    }
  }
  if (!addRepeatsBefore(timeline, repeating, now)) return timeline;
  timeline.end = now;
  return timeline;
}

std::string describeTimelineError(const TimelineError& error) {
  static const char hex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char c : error.token) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      token += "\\x";
      token += hex[c >> 4];
      token += hex[c & 15];
    } else {
      token += static_cast<char>(c);
    }
  }
  return "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": \"" + token +
         "\": " + error.reason;
}
