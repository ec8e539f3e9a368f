#include "sim/check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "sim/arena.h"
#include "sim/clock.h"
#include "sim/compiled.h"
#include "sim/console.h"
#include "sim/output.h"
#include "sim/probe.h"
#include "sim/shrink.h"
#include "sim/timeline.h"
#include "sim/typed_text.h"

namespace {

constexpr int usageError = 2;
constexpr size_t shrinkRunLimit = 4000;

// Each state of the checker's: its own allocator, the chunks compiled once.
void prepareCheckState(lua_State* L) {
  useArenaAllocator(L);
  useCompiledModules(L);
}

RunSettings settingsOf(const CheckPlan& plan) {
  RunSettings settings{plan.script.c_str(), &plan.text};
  settings.start = plan.start;
  settings.tail = plan.tail;
  settings.tickMicroseconds = plan.tickMicroseconds;
  if (!plan.date.empty()) settings.date = plan.date.c_str();
  settings.textCompiled = plan.compiled;
  settings.checking = true;
  settings.prepareState = prepareCheckState;
  return settings;
}

// The steps as the timeline's text, after the app: of --app.
std::string planText(const CheckPlan& plan, const std::vector<Step>& steps) {
  return plan.prefix + timelineText(steps, plan.keys, plan.contexts);
}

// A run as the checker makes it: the same seed of the interpreter's
// math.random (the C library's) for every timeline, as in a fresh process.
RunResult runSteps(const CheckPlan& plan, const std::vector<Step>& steps, size_t* events = nullptr) {
  const Timeline timeline = parseTimeline(planText(plan, steps), *plan.layout);
  if (events) *events += timeline.events.size();
  std::srand(1);
  return runTimeline(settingsOf(plan), timeline);
}

// What went wrong, one line each, the fault that the shrinking kept first.
std::vector<std::string> faultLines(const RunResult& result, const CheckPlan& plan) {
  std::vector<std::string> lines;
  switch (result.end) {
    case RunEnd::failed:
      lines.push_back("the script failed: " + utf8FromUtf16(scriptFailureText(result.failure)));
      if (!result.message.empty()) lines.push_back(result.message);
      break;
    case RunEnd::exited:
      lines.push_back(result.panicked
                          ? "the script ended the simulation: an error outside any protected call"
                          : "the script ended the simulation: os.exit(" + std::to_string(result.exitCode) + ")");
      break;
    case RunEnd::stuck:
      lines.push_back(stuckMessage(true));
      break;
    case RunEnd::spun:
      lines.push_back("the script spins: two calls of main in a row, from " + std::to_string(result.spunAt) +
                      ", returned without sleeping, waiting or taking an event");
      break;
    case RunEnd::completed:
      break;
  }
  for (const std::string& line : leftBehindLines(result)) lines.push_back(line);
  for (const std::string& line : sentFaultLines(result, plan.allowed)) lines.push_back(line);
  if (faultOf(result, plan.allowed) == Fault::notTaken)
    lines.push_back(std::to_string(result.notTaken) + " event(s) never taken: still waiting " +
                    std::to_string(plan.tail) + " ms after the last event");
  return lines;
}

std::string quotedArgument(const std::string& text) {
  return text.find_first_of(" \t\"'") == std::string::npos ? text : "\"" + text + "\"";
}

std::string tickArgument(uint64_t microseconds) {
  std::string text = std::to_string(microseconds / 1000);
  if (microseconds % 1000) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(microseconds % 1000));
    text += fraction;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

// The simulator's command that shows the same fault again.
std::string commandFor(const CheckPlan& plan, Fault fault, const std::string& timeline) {
  std::string command = "tolvane-sim";
  if (fault == Fault::notQueued || fault == Fault::leftDown || fault == Fault::heldKey || fault == Fault::loneAlt ||
      fault == Fault::loneWin)
    command += " --strict";
  for (const char* name : {"lone-alt", "lone-win", "held-key"})
    if (plan.allowed & allowedFaultNamed(name)) command += std::string(" --allow ") + name;
  if (plan.start) command += " --start " + std::to_string(plan.start);
  if (plan.tail != 1000) command += " --tail " + std::to_string(plan.tail);
  if (plan.tickMicroseconds) command += " --tick " + tickArgument(plan.tickMicroseconds);
  if (plan.layoutGiven) command += std::string(" --layout ") + plan.layout->name;
  return command + " " + quotedArgument(plan.script) + " \"" + timeline + "\"";
}

bool readFile(const std::string& name, std::string& text) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// The failing timeline shrunk, reported, and run once more with its output shown.
int reportFault(const CheckPlan& plan, const CheckSearch& search) {
  const Fault fault = faultOf(search.result, plan.allowed);
  Shrinking shrinking;
  RunResult shrunk = search.result;
  silenceStandardStreams(true);
  showOutputLines(false);
  shrinking = shrinkTimeline(
      search.steps, plan.keys,
      [&](const std::vector<Step>& steps) {
        RunResult result = runSteps(plan, steps);
        if (faultOf(result, plan.allowed) != fault) return false;
        shrunk = std::move(result);
        return true;
      },
      shrinkRunLimit);
  showOutputLines(true);
  silenceStandardStreams(false);

  const std::string timeline = planText(plan, shrinking.steps);
  std::string report = "timeline " + std::to_string(search.failingTimeline) + " of " + std::to_string(plan.runs) +
                       " fails; shrunk from " + std::to_string(keyEventCount(search.steps)) + " key events to " +
                       std::to_string(keyEventCount(shrinking.steps)) + " in " + std::to_string(shrinking.runs) +
                       " runs:\n" + timeline + "\n";
  report += "what went wrong (seed " + std::to_string(plan.seed) + "):\n";
  for (const std::string& line : faultLines(shrunk, plan)) report += "  " + line + "\n";
  report += "the script's output for it:\n";
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  TypedText typed = startTypedText(*plan.layout);
  recordTypedText(&typed);
  runSteps(plan, shrinking.steps);
  recordTypedText(nullptr);
  std::fflush(stdout);
  const std::string text = typedString(typed);
  std::fputs(("what it types: " + (text.empty() ? std::string("(nothing)") : text) + "\n").c_str(), stdout);
  std::fputs(("to see it again: " + commandFor(plan, fault, timeline) + "\n").c_str(), stdout);
  return simCheckFailed;
}

// A script that cannot be loaded fails every timeline alike: nothing to
// shrink, and the interpreter's message says what to fix.
int reportLoadFailure(const CheckPlan& plan, const ScriptProbe& probe) {
  std::string report =
      "tolvane-sim: cannot check " + plan.script + ": " + utf8FromUtf16(scriptFailureText(probe.failure)) + "\n";
  if (!probe.message.empty()) report += probe.message + "\n";
  std::fputs(report.c_str(), stderr);
  return simFailed;
}

std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A program that tv.app names without a class gets the class that its file
// name suggests: notepad.exe, Notepad.
std::string appWithClass(const NamedApp& app) {
  if (!app.windowClass.empty()) return app.program + ":" + app.windowClass;
  std::string stem = app.program.substr(0, app.program.find('.'));
  if (stem.empty()) stem = "Window";
  if (stem[0] >= 'a' && stem[0] <= 'z') stem[0] = static_cast<char>(stem[0] - 'a' + 'A');
  return app.program + ":" + stem;
}

bool validApp(const std::string& app) {
  const Timeline token = parseTimeline("app:" + app);
  return !app.empty() && token.ok && token.events.size() == 1 && !token.events[0].program.empty() &&
         app.find_first_of("# \t\r\n\v\f") == std::string::npos;
}

// The programs of the timelines: those of tv.app, those of --apps, and one
// that neither names; each once, whatever its case. False with the error's
// text when an item of --apps is not PROGRAM:CLASS.
bool checkApps(const ScriptProbe& probe, const std::string& given, std::vector<std::string>& apps,
               std::string& error) {
  // A name with a blank in it can be no app: token of a timeline.
  std::vector<std::string> all;
  for (const NamedApp& app : probe.apps)
    if (validApp(appWithClass(app))) all.push_back(appWithClass(app));
  for (size_t begin = 0; !given.empty();) {
    const size_t comma = given.find(',', begin);
    std::string app = given.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    app.erase(0, app.find_first_not_of(" \t"));
    app.erase(app.find_last_not_of(" \t") + 1);
    if (!validApp(app)) {
      error = "--apps: \"" + app + "\" is not PROGRAM:CLASS (notepad.exe:Notepad)";
      return false;
    }
    all.push_back(app);
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  std::vector<std::string> programs;
  for (const std::string& app : all) {
    bool known = false;
    for (const std::string& a : apps) known = known || lowered(a) == lowered(app);
    if (!known) apps.push_back(app);
    programs.push_back(lowered(app.substr(0, app.find(':'))));
  }
  std::string other = "other.exe";
  for (int n = 2; std::find(programs.begin(), programs.end(), other) != programs.end(); ++n)
    other = "other" + std::to_string(n) + ".exe";
  apps.push_back(other + ":Other");
  return true;
}

// Which keys the timelines press: those of --keys, or the default ones and
// those the script names.
std::string keysLine(const CheckPlan& plan) {
  std::string line = "keys: ";
  if (plan.keysGiven) {
    for (size_t i = 0; i < plan.keys.size(); ++i) line += (i ? ", " : "") + plan.keys[i].name;
    return line + "\n";
  }
  line += "the default ones";
  for (size_t i = 0; i < plan.keysNamed.size(); ++i)
    line += (i ? ", " : " and those the script names: ") + plan.keysNamed[i];
  return line + "\n";
}

// The timelines tried a second, two significant figures at least.
std::string rateText(size_t timelines, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(timelines) / seconds : 0;
  char text[64];
  std::snprintf(text, sizeof text, rate >= 100 ? "%.0f" : "%.1f", rate);
  return std::string(text) + " timelines a second";
}

uint64_t randomSeed() {
  std::random_device device;
  return device() % 1000000;
}

}  // namespace

bool loadCheckScript(const std::string& fileName, CheckPlan& plan) {
  std::string text;
  if (!readFile(fileName, text)) return false;
  plan.script = fileName;
  plan.text = compiledScript(fileName, text, plan.compiled);
  return true;
}

Fault faultOf(const RunResult& result, unsigned allowed) {
  switch (result.end) {
    case RunEnd::failed:
      return Fault::failure;
    case RunEnd::exited:
      return Fault::exit;
    case RunEnd::stuck:
      return Fault::stuck;
    case RunEnd::spun:
      return Fault::spin;
    case RunEnd::completed:
      break;
  }
  if (!result.notQueued.empty()) return Fault::notQueued;
  if (!result.leftDown.empty()) return Fault::leftDown;
  if (!result.heldWhileIdle.empty() && !(allowed & allowHeldKey)) return Fault::heldKey;
  for (const LoneTap& tap : result.loneTaps) {
    if (tap.kind == LoneKind::alt && !(allowed & allowLoneAlt)) return Fault::loneAlt;
    if (tap.kind == LoneKind::win && !(allowed & allowLoneWin)) return Fault::loneWin;
  }
  if (result.notTaken) return Fault::notTaken;
  return Fault::none;
}

std::vector<Step> planTimeline(const CheckPlan& plan, size_t index) {
  RandomState random = seededRandom(plan.seed, index);
  const size_t events = plan.eventsPerTimeline ? plan.eventsPerTimeline : randomBetween(random, 2, 80);
  return generateTimeline(random, plan.keys, events, plan.contexts);
}

CheckSearch searchForFault(const CheckPlan& plan) {
  CheckSearch search;
  silenceStandardStreams(true);
  showOutputLines(false);
  for (size_t i = 0; i < plan.runs; ++i) {
    std::vector<Step> steps = planTimeline(plan, i);
    RunResult result = runSteps(plan, steps, &search.events);
    ++search.timelines;
    if (faultOf(result, plan.allowed) != Fault::none) {
      search.found = true;
      search.failingTimeline = i + 1;
      search.steps = std::move(steps);
      search.result = std::move(result);
      break;
    }
  }
  showOutputLines(true);
  silenceStandardStreams(false);
  return search;
}

// A script that captures the mouse meets its events too: the buttons among
// the keys (unless --keys names them), the wheel's turns among the contexts.
void addMouseToCheck(const ScriptProbe& probe, bool defaultKeys, CheckPlan& plan) {
  if (probe.capturesButtons && defaultKeys)
    for (const char* button : {"lbutton", "rbutton", "mbutton", "xbutton1", "xbutton2"})
      plan.keys.push_back(CheckKey{button, 0x10000 + findKeyByName(*plan.layout, button)->vkCode});
  if (probe.capturesWheel)
    for (const char* turn : {"wheel:120", "wheel:-120", "hwheel:120", "hwheel:-120", "wheel:-15"})
      plan.contexts.emplace_back(turn);
}

int planCheck(const SimOptions& options, CheckPlan& plan) {
  if (!loadCheckScript(options.script, plan)) {
    std::fprintf(stderr, "tolvane-sim: cannot read the script \"%s\"\n", options.script.c_str());
    return usageError;
  }
  const ScriptProbe probe = probeScript(plan.script.c_str(), &plan.text, plan.compiled);
  if (probe.failure == ScriptFailure::load) return reportLoadFailure(plan, probe);
  plan.layout = &layoutOfRun(options.layout, probe);
  plan.layoutGiven = !options.layout.empty();
  setVirtualKeyboard(*plan.layout);
  std::string error;
  if (!checkKeysFromNames(options.keys, *plan.layout, plan.keys, error)) {
    std::fprintf(stderr, "tolvane-sim: %s\n", error.c_str());
    return usageError;
  }
  plan.keysGiven = !options.keys.empty();
  if (!plan.keysGiven) plan.keysNamed = addNamedCheckKeys(probe.keys, *plan.layout, plan.keys);
  std::vector<std::string> apps;
  if (!checkApps(probe, options.apps, apps, error)) {
    std::fprintf(stderr, "tolvane-sim: %s\n", error.c_str());
    return usageError;
  }
  if (!options.app.empty()) {
    if (!validApp(options.app)) {
      std::fprintf(stderr, "tolvane-sim: --app: \"%s\" is not PROGRAM:CLASS (notepad.exe:Notepad)\n",
                   options.app.c_str());
      return usageError;
    }
    apps.clear();
    plan.prefix = "app:" + options.app + " ";
  }
  plan.contexts = checkContexts(apps);
  addMouseToCheck(probe, options.keys.empty(), plan);
  plan.allowed = options.allowed;
  plan.runs = options.runs;
  plan.start = options.start;
  plan.tail = options.tail;
  plan.tickMicroseconds = options.tickMicroseconds;
  plan.date = options.date;
  return simCompleted;
}

int runCheck(const SimOptions& options) {
  CheckPlan plan;
  if (const int status = planCheck(options, plan); status != simCompleted) return status;
  plan.seed = options.seedGiven ? options.seed : randomSeed();
  std::fputs(("checking " + plan.script + " on " + std::to_string(plan.runs) + " timelines, seed " +
              std::to_string(plan.seed) + "\n")
                 .c_str(),
             stdout);
  std::fputs(keysLine(plan).c_str(), stdout);
  std::fflush(stdout);
  const auto began = std::chrono::steady_clock::now();
  const CheckSearch search = searchForFault(plan);
  if (search.found) return reportFault(plan, search);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - began;
  std::fputs(("no fault in " + std::to_string(search.timelines) + " timelines, " + std::to_string(search.events) +
              " key events, " + rateText(search.timelines, seconds.count()) + "\n")
                 .c_str(),
             stdout);
  return simCompleted;
}
