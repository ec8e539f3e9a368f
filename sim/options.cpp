#include "sim/options.h"

#include <string_view>

#include "sim/run.h"

const char simUsage[] = "usage: tolvane-sim [options] SCRIPT TIMELINE\n"
                        "       tolvane-sim [options] SCRIPT -f FILE    (FILE - reads standard input)\n"
                        "       tolvane-sim --check SCRIPT [--runs N] [--seed S] [--keys NAMES]\n"
                        "                   [--apps APPS] [--app APP] [--allow FAULT] [--tick MS]\n"
                        "options:\n"
                        "  --start MS     the clock's first reading (0 to 4294967295, default 0)\n"
                        "  --tail MS      how long the run goes on after the last event (default 1000)\n"
                        "  --tick MS      a coarse system timer: sleeps and wait limits end on its ticks,\n"
                        "                 whole multiples of MS from the start (decimals allowed: 15.6)\n"
                        "  --layout NAME  the keyboard's layout, jp (Japanese 106/109) or us (US 101/104):\n"
                        "                 the key names of the timeline and of the output, and the\n"
                        "                 characters of --text (default: what the script gives\n"
                        "                 tv.layout, else jp)\n"
                        "  --date DAY     os.date answers for midnight of this day, YYYY-MM-DD, unless\n"
                        "                 it is given a time (default: the real clock)\n"
                        "  --lua-errors   the default: after a failure text, the interpreter's message\n"
                        "  --text         print what a user would see typed in a text field, on one line,\n"
                        "                 instead of the lines: ^c is Ctrl+C, M-x Alt+X, s-x Win+X,\n"
                        "                 <Enter> a key by name, <ime on> the script's IME request,\n"
                        "                 ^click a Ctrl+click, wheelup a turn of the wheel\n"
                        "  --kana         with --text: while the IME is open, the romaji typed come out\n"
                        "                 as the kana that the IME composes (si, shi: し; la, xa: ぁ;\n"
                        "                 nn: ん; - , . /: ー、。・), not converted\n"
                        "  --trace        also print each decision of a waiting key (a dual-role key, a\n"
                        "                 chord) among the lines: T decided KEY: OUTCOME (rule R, moment M)\n"
                        "  --strict       exit code 4 when a key is left down, the full ring turned a\n"
                        "                 key away, the script sent a lone Alt or Win tap (which\n"
                        "                 opens the menu bar or the Start menu) that no lone tap of the\n"
                        "                 keyboard asked for, or it held a key through a second with no\n"
                        "                 key down (all are reported on standard error in any case)\n"
                        "  --allow FAULT  a fault that the script means: lone-alt, lone-win or held-key\n"
                        "                 (each is neither reported nor a failure; may be repeated)\n"
                        "  -h, --help     print this text\n"
                        "the check, --check SCRIPT: the script on random timelines, each in a fresh state,\n"
                        "with programs coming to the front and the IME changing among the keys, and the\n"
                        "mouse's buttons and wheel turns among them when the script captures them;\n"
                        "a failure is shrunk to the shortest timeline that shows it (exit code 5)\n"
                        "  --runs N       how many timelines (default 500)\n"
                        "  --seed S       where the timelines begin, 0 to 18446744073709551615 (default:\n"
                        "                 one at random; it is printed, and gives the same timelines again)\n"
                        "  --keys NAMES   the keys to press, timeline names separated by commas\n"
                        "                 (default: letters, digits, space, enter, backspace, the\n"
                        "                 modifiers, capslock and the Japanese keys)\n"
                        "  --apps APPS    programs that the timelines bring to the front, PROGRAM:CLASS\n"
                        "                 separated by commas (notepad.exe:Notepad), beside those the\n"
                        "                 script names in tv.app and one it does not name\n"
                        "  --app APP      PROGRAM:CLASS in front for the whole check\n"
                        "  --start, --tail, --tick, --layout, --date and --allow as above\n";

const char simUsageHint[] =
    "usage: tolvane-sim [options] SCRIPT TIMELINE, SCRIPT -f FILE, or --check SCRIPT (--help tells more)\n";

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

// A day of the Gregorian calendar, YYYY-MM-DD, from the year 1970 on.
bool validDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)),
            day = std::stoi(text.substr(8, 2));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= lengths[month - 1];
}

// Milliseconds above 0 with up to three decimals, as microseconds.
bool readTick(std::string_view text, uint64_t& microseconds) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3)))
    return false;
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

// Decimal digits only, at most max.
bool readNumber(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (n > (max - digit) / 10) return false;
    n = n * 10 + digit;
  }
  value = n;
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
  int checkOnly = 0, runOnly = 0;  // the first option that only the check, or only a run, takes
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "-f" || arg == "--start" || arg == "--tail" || arg == "--tick" ||
                            arg == "--runs" || arg == "--seed" || arg == "--keys" || arg == "--layout" ||
                            arg == "--apps" || arg == "--app" || arg == "--allow" || arg == "--date";
    if (!optionsOver && takesValue && i + 1 >= argc) return failure(quoted(i, argv[i]) + ": a value must follow");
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
        return failure(
            quoted(i, argv[i]) +
            ": --tick takes milliseconds above 0, up to 4294967295, with at most three decimals (15.6)");
    } else if (arg == "--runs") {
      ++i;
      uint64_t runs = 0;
      if (!readNumber(argv[i], 1000000000, runs) || runs == 0)
        return failure(quoted(i, argv[i]) + ": --runs takes a whole number of timelines, 1 to 1000000000");
      options.runs = static_cast<uint32_t>(runs);
      checkOnly = checkOnly ? checkOnly : i - 1;
    } else if (arg == "--seed") {
      ++i;
      if (!readNumber(argv[i], UINT64_MAX, options.seed))
        return failure(quoted(i, argv[i]) + ": --seed takes a whole number, 0 to 18446744073709551615");
      options.seedGiven = true;
      checkOnly = checkOnly ? checkOnly : i - 1;
    } else if (arg == "--keys") {
      ++i;
      options.keys = argv[i];
      if (options.keys.empty())
        return failure(quoted(i, argv[i]) + ": --keys takes key names separated by commas");
      checkOnly = checkOnly ? checkOnly : i - 1;
    } else if (arg == "--apps" || arg == "--app") {
      ++i;
      (arg == "--apps" ? options.apps : options.app) = argv[i];
      if (!*argv[i]) return failure(quoted(i, argv[i]) + ": " + std::string(arg) + " takes PROGRAM:CLASS");
      checkOnly = checkOnly ? checkOnly : i - 1;
    } else if (arg == "--allow") {
      ++i;
      const std::string name = argv[i];
      const unsigned flag = allowedFaultNamed(name);
      if (!flag) return failure(quoted(i, argv[i]) + ": --allow takes lone-alt, lone-win or held-key");
      options.allowed |= flag;
    } else if (arg == "--layout") {
      ++i;
      options.layout = argv[i];
      if (options.layout != "jp" && options.layout != "us")
        return failure(quoted(i, argv[i]) + ": --layout takes jp or us");
    } else if (arg == "--date") {
      ++i;
      options.date = argv[i];
      if (!validDate(options.date)) return failure(quoted(i, argv[i]) + ": --date takes a day as YYYY-MM-DD");
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--strict") {
      options.strict = true;
      runOnly = runOnly ? runOnly : i;
    } else if (arg == "--text") {
      options.text = true;
      runOnly = runOnly ? runOnly : i;
    } else if (arg == "--kana") {
      options.kana = true;
      runOnly = runOnly ? runOnly : i;
    } else if (arg == "--trace") {
      options.trace = true;
      runOnly = runOnly ? runOnly : i;
    } else if (arg == "--lua-errors") {
      options.luaErrors = true;
      runOnly = runOnly ? runOnly : i;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else {
      return failure(quoted(i, argv[i]) + ": no such option");
    }
  }
  if (options.help) return reading;
  if (options.check) {
    if (!haveScript) return failure("no script: --check takes the script to check");
    if (haveTimeline) return failure("--check makes its own timelines: give no timeline");
    if (runOnly)
      return failure(quoted(runOnly, argv[runOnly]) + ": not with --check, which reports every finding");
    return reading;
  }
  if (checkOnly) return failure(quoted(checkOnly, argv[checkOnly]) + ": only with --check");
  if (options.kana && !options.text) return failure("--kana: only with --text");
  if (!haveScript) return failure("no script: give a script and a timeline");
  if (!haveTimeline) return failure("no timeline: give it as one argument or with -f FILE");
  return reading;
}
