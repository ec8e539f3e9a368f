#include "sim/options.h"

#include <string_view>

const char simUsage[] =
    "usage: tolvane-sim [options] SCRIPT TIMELINE\n"
    "       tolvane-sim [options] SCRIPT -f FILE    (FILE - reads standard input)\n"
    "options:\n"
    "  --start MS     the clock's first reading (0 to 4294967295, default 0)\n"
    "  --tail MS      how long the run goes on after the last event (default 1000)\n"
    "  --tick MS      a coarse system timer: sleeps and wait limits end on its ticks,\n"
    "                 whole multiples of MS from the start (decimals allowed: 15.6)\n"
    "  --lua-errors   after a failure text, also print the interpreter's message\n"
    "  -h, --help     print this text\n";

const char simUsageHint[] = "usage: tolvane-sim [options] SCRIPT TIMELINE, or SCRIPT -f FILE (--help tells more)\n";

namespace {

std::string quoted(int position, const char* argument) {
  return "argument " + std::to_string(position) + " \"" + argument + "\"";
}

bool readMilliseconds(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > 0xFFFFFFFF) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

// Milliseconds above 0 with up to three decimals, as microseconds.
bool readTick(std::string_view text, uint64_t& microseconds) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3))) return false;
  uint32_t milliseconds = 0;
  if (!readMilliseconds(whole, milliseconds)) return false;
  uint64_t n = milliseconds;
  for (size_t i = 0; i < 3; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n == 0) return false;
  microseconds = n;
  return true;
}

OptionsReading failure(std::string error) {
  OptionsReading reading;
  reading.ok = false;
  reading.error = std::move(error);
  return reading;
}

}  // namespace

OptionsReading parseOptions(int argc, const char* const* argv) {
  OptionsReading reading;
  SimOptions& options = reading.options;
  bool haveScript = false, haveTimeline = false, optionsOver = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "-f" || arg == "--start" || arg == "--tail" || arg == "--tick";
    if (!optionsOver && takesValue && i + 1 >= argc)
      return failure(quoted(i, argv[i]) + ": a value must follow");
    if (optionsOver || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!haveScript) {
        options.script = argv[i];
        haveScript = true;
      } else if (!haveTimeline) {
        options.timeline = argv[i];
        haveTimeline = true;
      } else {
        return failure(quoted(i, argv[i]) + ": one script and one timeline only");
      }
    } else if (arg == "--") {
      optionsOver = true;
    } else if (arg == "-f") {
      if (haveTimeline) return failure(quoted(i, argv[i]) + ": the timeline is given twice");
      options.timeline = argv[++i];
      options.fromFile = haveTimeline = true;
    } else if (arg == "--start" || arg == "--tail") {
      uint32_t& value = arg == "--start" ? options.start : options.tail;
      ++i;
      if (!readMilliseconds(argv[i], value))
        return failure(quoted(i, argv[i]) + ": " + std::string(arg) +
                       " takes a whole number of milliseconds, 0 to 4294967295");
    } else if (arg == "--tick") {
      ++i;
      if (!readTick(argv[i], options.tickMicroseconds))
        return failure(quoted(i, argv[i]) +
                       ": --tick takes milliseconds above 0, up to 4294967295, with at most three decimals (15.6)");
    } else if (arg == "--lua-errors") {
      options.luaErrors = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else {
      return failure(quoted(i, argv[i]) + ": no such option");
    }
  }
  if (options.help) return reading;
  if (!haveScript) return failure("no script: give a script and a timeline");
  if (!haveTimeline) return failure("no timeline: give it as one argument or with -f FILE");
  return reading;
}
