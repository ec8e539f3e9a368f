// libFuzzer target: the simulator's timeline parser, fed arbitrary text and
// checked against a reading of its own, written from the format alone: the
// text cut into lines, each line cut at '#', the rest split at blanks.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/keynames.h"
#include "sim/timeline.h"

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "0x" then one to maxDigits hex digits, nothing else.
bool hexCode(std::string_view text, size_t maxDigits, uint32_t& value) {
  if (text.size() < 3 || text.size() > 2 + maxDigits || lowered(text.substr(0, 2)) != "0x") return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 2, end, value, 16);
  return error == std::errc() && stop == end;
}

// A scan code of 0 names no key: the mouse's buttons have it.
const KeyName* firstKey(bool byVk, uint32_t code) {
  if (!byVk && code == 0) return nullptr;
  const KeyLayout& layout = japaneseLayout();
  for (size_t i = 0; i < layout.count; ++i)
    if ((byVk ? layout.keys[i].vkCode : layout.keys[i].scanCode) == code) return &layout.keys[i];
  return nullptr;
}

// A key: char:U+XXXX (VK_PACKET, the unit as the scan code), vk:0xNN:sc:0xNNNN
// (both as written), vk:0xNN, sc:0xNNNN or a name. The code not written is
// that of the first named key with the one written, or 0.
bool keyCodes(std::string_view key, uint32_t& vk, uint32_t& scan) {
  const std::string lower = lowered(key);
  if (lower.rfind("char:u+", 0) == 0) {
    vk = timelinePacketKey;
    return hexCode("0x" + std::string(key.substr(7)), 4, scan);
  }
  const size_t pair = lower.rfind("vk:", 0) == 0 ? lower.find(':', 3) : std::string::npos;
  if (pair != std::string::npos)
    return hexCode(key.substr(3, pair - 3), 2, vk) && lower.compare(pair + 1, 3, "sc:") == 0 &&
           hexCode(key.substr(pair + 4), 4, scan);
  if (lower.rfind("vk:", 0) == 0) {
    if (!hexCode(key.substr(3), 2, vk)) return false;
    const KeyName* named = firstKey(true, vk);
    scan = named ? named->scanCode : 0;
    return true;
  }
  if (lower.rfind("sc:", 0) == 0) {
    if (!hexCode(key.substr(3), 4, scan)) return false;
    const KeyName* named = firstKey(false, scan);
    vk = named ? named->vkCode : 0;
    return true;
  }
  const KeyLayout& layout = japaneseLayout();
  for (size_t i = 0; i < layout.count; ++i) {
    if (lower == layout.keys[i].name) {
      vk = layout.keys[i].vkCode;
      scan = layout.keys[i].scanCode;
      return true;
    }
  }
  return false;
}

// The hook's extended flag; a character's unit is no scan code.
bool isExtended(uint32_t vk, uint32_t scan) { return vk != timelinePacketKey && (scan & 0xE000) == 0xE000; }

// Decimal milliseconds, 0 to 2^32 - 1.
bool decimalMs(std::string_view digits, uint64_t& value) {
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  return !digits.empty() && error == std::errc() && stop == digits.data() + digits.size() &&
         value <= timelineMaxStep;
}

// The key pressed last by r:, which the keyboard repeats.
struct Repeat {
  bool on = false;
  TimelineEvent press{};
  uint64_t due = 0, every = 0;
  size_t total = 0;
  std::string token;
  size_t line = 0, column = 0;
};

Repeat repeat;

// Repeats due before now; false when there are more than the timeline holds.
bool repeatsUntil(uint64_t now, Timeline& expected) {
  while (repeat.on && repeat.due < now) {
    if (++repeat.total > timelineMaxRepeats) return false;
    TimelineEvent event = repeat.press;
    event.at = repeat.due;
    expected.events.push_back(event);
    repeat.due += repeat.every;
  }
  return true;
}

// r:KEY, r:KEY:DELAY:EVERY.
bool readRepeat(std::string_view token, Timeline& expected, uint64_t now) {
  const std::string_view rest = token.substr(2);
  uint32_t vk = 0, scan = 0;
  uint64_t delay = timelineRepeatDelay, every = timelineRepeatEvery;
  if (!keyCodes(rest, vk, scan)) {
    const size_t second = rest.rfind(':');
    if (second == std::string_view::npos || second == 0) return false;
    const size_t first = rest.rfind(':', second - 1);
    if (first == std::string_view::npos) return false;
    if (!decimalMs(rest.substr(first + 1, second - first - 1), delay) ||
        !decimalMs(rest.substr(second + 1), every))
      return false;
    if (delay == 0 || every == 0 || !keyCodes(rest.substr(0, first), vk, scan)) return false;
  }
  const bool extended = isExtended(vk, scan);
  repeat.on = true;
  repeat.press = {now, TimelineAction::press, vk, extended ? scan & 0x1FFF : scan, extended};
  repeat.due = now + delay;
  repeat.every = every;
  expected.events.push_back(repeat.press);
  return true;
}

// app:PROGRAM:CLASS, cut at the first colon, neither name empty nor longer
// than timelineMaxName; or app:none.
bool readForeground(std::string_view token, Timeline& expected, uint64_t now) {
  const std::string_view names = token.substr(4);
  TimelineEvent event{now, TimelineAction::foreground, 0, 0, false};
  if (lowered(names) != "none") {
    const size_t colon = names.find(':');
    if (colon == std::string_view::npos) return false;
    event.program = names.substr(0, colon);
    event.windowClass = names.substr(colon + 1);
    if (event.program.empty() || event.windowClass.empty() || event.program.size() > timelineMaxName ||
        event.windowClass.size() > timelineMaxName)
      return false;
  }
  expected.events.push_back(event);
  return true;
}

// imemode:0x and one to eight hex digits, or decimal up to 2^32 - 1.
bool readImeMode(std::string_view token, Timeline& expected, uint64_t now) {
  const std::string_view value = token.substr(8);
  uint32_t mode = 0;
  uint64_t decimal = 0;
  if (!hexCode(value, 8, mode)) {
    if (!decimalMs(value, decimal)) return false;
    mode = static_cast<uint32_t>(decimal);
  }
  TimelineEvent event{now, TimelineAction::imeMode, 0, 0, false};
  event.imeMode = mode;
  expected.events.push_back(event);
  return true;
}

// An optional '-', then one to seven decimal digits.
bool signedNumber(std::string_view text, int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 7) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (negative) value = -value;
  return true;
}

// wheel:DELTA, hwheel:DELTA: a turn from -32768 to 32767, not 0.
bool readWheel(std::string_view delta, bool horizontal, Timeline& expected, uint64_t now) {
  int64_t value = 0;
  if (!signedNumber(delta, value) || value == 0 || value < -32768 || value > 32767) return false;
  TimelineEvent event{now, TimelineAction::wheel, 0, 0, false};
  event.delta = static_cast<int32_t>(value);
  event.horizontal = horizontal;
  expected.events.push_back(event);
  return true;
}

// move:X,Y.
bool readPointer(std::string_view place, Timeline& expected, uint64_t now) {
  const size_t comma = place.find(',');
  int64_t x = 0, y = 0;
  if (comma == std::string_view::npos || !signedNumber(place.substr(0, comma), x) ||
      !signedNumber(place.substr(comma + 1), y))
    return false;
  TimelineEvent event{now, TimelineAction::pointer, 0, 0, false};
  event.x = static_cast<int32_t>(x);
  event.y = static_cast<int32_t>(y);
  expected.events.push_back(event);
  return true;
}

// One token's effect on the expected timeline; false when it is not valid.
bool readToken(std::string_view token, Timeline& expected, uint64_t& now) {
  const std::string lower = lowered(token);
  if (lower.rfind("r:", 0) == 0) return readRepeat(token, expected, now);
  if (lower.rfind("app:", 0) == 0) return readForeground(token, expected, now);
  if (lower.rfind("imemode:", 0) == 0) return readImeMode(token, expected, now);
  if (lower.rfind("wheel:", 0) == 0) return readWheel(token.substr(6), false, expected, now);
  if (lower.rfind("hwheel:", 0) == 0) return readWheel(token.substr(7), true, expected, now);
  if (lower.rfind("move:", 0) == 0) return readPointer(token.substr(5), expected, now);
  if (lower == "ime:on" || lower == "ime:off") {
    expected.events.push_back(
        {now, lower == "ime:on" ? TimelineAction::imeOn : TimelineAction::imeOff, 0, 0, false});
    return true;
  }
  if (lower.rfind("t:", 0) == 0) {
    const std::string_view digits = token.substr(2);
    uint64_t step = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), step, 10);
    if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size()) return false;
    if (step > timelineMaxStep) return false;
    now += step;
    return true;
  }
  if (lower.rfind("d:", 0) == 0 || lower.rfind("u:", 0) == 0) {
    uint32_t vk = 0, scan = 0;
    if (!keyCodes(token.substr(2), vk, scan)) return false;
    const bool extended = isExtended(vk, scan);
    if (lower[0] == 'u' && vk == repeat.press.vkCode && (scan & 0x1FFF) == repeat.press.scanCode &&
        extended == repeat.press.extended)
      repeat.on = false;
    expected.events.push_back({now, lower[0] == 'd' ? TimelineAction::press : TimelineAction::release, vk,
                               extended ? scan & 0x1FFF : scan, extended});
    return true;
  }
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void fail(Timeline& expected, std::string token, size_t line, size_t column) {
  expected.ok = false;
  expected.events.clear();
  expected.error = {std::move(token), line, column, ""};
}

Timeline expectedTimeline(std::string_view text) {
  Timeline expected;
  repeat = Repeat{};
  uint64_t now = 0;
  size_t lineNumber = 1;
  for (size_t lineStart = 0; lineStart <= text.size(); ++lineNumber) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    line = line.substr(0, line.find('#'));
    for (size_t i = 0; i < line.size();) {
      if (isBlank(line[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < line.size() && !isBlank(line[j])) ++j;
      const std::string_view token = line.substr(i, j - i);
      if (!repeatsUntil(now, expected)) {
        fail(expected, repeat.token, repeat.line, repeat.column);
        return expected;
      }
      const std::string lower = lowered(token);
      if (lower.rfind("d:", 0) == 0 || lower.rfind("r:", 0) == 0) repeat.on = false;
      if (!readToken(token, expected, now)) {
        fail(expected, std::string(token), lineNumber, i + 1);
        return expected;
      }
      if (lower.rfind("r:", 0) == 0) {
        repeat.token = token;
        repeat.line = lineNumber;
        repeat.column = i + 1;
      }
      i = j;
    }
    lineStart = lineEnd + 1;
  }
  if (!repeatsUntil(now, expected)) fail(expected, repeat.token, repeat.line, repeat.column);
  if (!expected.ok) return expected;
  expected.end = now;
  return expected;
}

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameEvent(const TimelineEvent& a, const TimelineEvent& b) {
  return a.at == b.at && a.action == b.action && a.vkCode == b.vkCode && a.scanCode == b.scanCode &&
         a.extended == b.extended && a.program == b.program && a.windowClass == b.windowClass &&
         a.imeMode == b.imeMode && a.delta == b.delta && a.horizontal == b.horizontal && a.x == b.x && a.y == b.y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Timeline timeline = parseTimeline(text);
  const Timeline expected = expectedTimeline(text);
  check(timeline.ok == expected.ok);
  check(timeline.events.size() == expected.events.size());
  for (size_t i = 0; i < timeline.events.size(); ++i) check(sameEvent(timeline.events[i], expected.events[i]));
  if (timeline.ok) {
    check(timeline.end == expected.end);
    return 0;
  }
  check(timeline.error.token == expected.error.token);
  check(timeline.error.line == expected.error.line);
  check(timeline.error.column == expected.error.column);
  check(!timeline.error.reason.empty());
  // The message quotes the token with its control bytes escaped.
  const std::string message = describeTimelineError(timeline.error);
  check(message.rfind("line " + std::to_string(expected.error.line) + ", column " +
                          std::to_string(expected.error.column) + ": \"",
                      0) == 0);
  for (unsigned char c : message) check(c >= 0x20 && c != 0x7F);
  return 0;
}
