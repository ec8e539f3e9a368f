#include "sim/check.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "sim/arena.h"
#include "sim/compiled.h"
#include "sim/console.h"
#include "sim/output.h"
#include "sim/shrink.h"
#include "sim/timeline.h"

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
  settings.textCompiled = plan.compiled;
  settings.checking = true;
  settings.prepareState = prepareCheckState;
  return settings;
}

// A run as the checker makes it: the same seed of the interpreter's
// math.random (the C library's) for every timeline, as in a fresh process.
RunResult runSteps(const CheckPlan& plan, const std::vector<Step>& steps, size_t* events = nullptr) {
  const Timeline timeline = parseTimeline(timelineText(steps, plan.keys));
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
      lines.push_back("the script ended the simulation: os.exit(" + std::to_string(result.exitCode) + ")");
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
  if (faultOf(result) == Fault::notTaken)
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
  if (fault == Fault::notQueued || fault == Fault::leftDown) command += " --strict";
  if (fault == Fault::failure) command += " --lua-errors";
  if (plan.start) command += " --start " + std::to_string(plan.start);
  if (plan.tail != 1000) command += " --tail " + std::to_string(plan.tail);
  if (plan.tickMicroseconds) command += " --tick " + tickArgument(plan.tickMicroseconds);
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
  const Fault fault = faultOf(search.result);
  Shrinking shrinking;
  RunResult shrunk = search.result;
  silenceStandardStreams(true);
  showOutputLines(false);
  shrinking = shrinkTimeline(
      search.steps, plan.keys,
      [&](const std::vector<Step>& steps) {
        RunResult result = runSteps(plan, steps);
        if (faultOf(result) != fault) return false;
        shrunk = std::move(result);
        return true;
      },
      shrinkRunLimit);
  showOutputLines(true);
  silenceStandardStreams(false);

  const std::string timeline = timelineText(shrinking.steps, plan.keys);
  std::string report = "timeline " + std::to_string(search.failingTimeline) + " of " + std::to_string(plan.runs) +
                       " fails; shrunk from " + std::to_string(keyEventCount(search.steps, plan.keys)) +
                       " key events to " + std::to_string(keyEventCount(shrinking.steps, plan.keys)) + " in " +
                       std::to_string(shrinking.runs) + " runs:\n" + timeline + "\n";
  report += "what went wrong (seed " + std::to_string(plan.seed) + "):\n";
  for (const std::string& line : faultLines(shrunk, plan)) report += "  " + line + "\n";
  report += "the script's output for it:\n";
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  runSteps(plan, shrinking.steps);
  std::fflush(stdout);
  std::fputs(("to see it again: " + commandFor(plan, fault, timeline) + "\n").c_str(), stdout);
  return simCheckFailed;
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

Fault faultOf(const RunResult& result) {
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
  if (result.notTaken) return Fault::notTaken;
  return Fault::none;
}

std::vector<Step> planTimeline(const CheckPlan& plan, size_t index) {
  RandomState random = seededRandom(plan.seed, index);
  const size_t events = plan.eventsPerTimeline ? plan.eventsPerTimeline : randomBetween(random, 2, 80);
  return generateTimeline(random, plan.keys, events);
}

CheckSearch searchForFault(const CheckPlan& plan) {
  CheckSearch search;
  silenceStandardStreams(true);
  showOutputLines(false);
  for (size_t i = 0; i < plan.runs; ++i) {
    std::vector<Step> steps = planTimeline(plan, i);
    RunResult result = runSteps(plan, steps, &search.events);
    ++search.timelines;
    if (faultOf(result) != Fault::none) {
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

int runCheck(const SimOptions& options) {
  CheckPlan plan;
  if (!loadCheckScript(options.script, plan)) {
    std::fprintf(stderr, "tolvane-sim: cannot read the script \"%s\"\n", options.script.c_str());
    return usageError;
  }
  std::string error;
  if (!checkKeysFromNames(options.keys, plan.keys, error)) {
    std::fprintf(stderr, "tolvane-sim: %s\n", error.c_str());
    return usageError;
  }
  plan.seed = options.seedGiven ? options.seed : randomSeed();
  plan.runs = options.runs;
  plan.start = options.start;
  plan.tail = options.tail;
  plan.tickMicroseconds = options.tickMicroseconds;
  std::fputs(("checking " + plan.script + " on " + std::to_string(plan.runs) + " timelines, seed " +
              std::to_string(plan.seed) + "\n")
                 .c_str(),
             stdout);
  const CheckSearch search = searchForFault(plan);
  if (search.found) return reportFault(plan, search);
  std::fputs(("no fault in " + std::to_string(search.timelines) + " timelines, " + std::to_string(search.events) +
              " key events\n")
                 .c_str(),
             stdout);
  return simCompleted;
}
