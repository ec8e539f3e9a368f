// check_timelines_per_s: how many timelines of 40 key events each (with the
// program in front and the IME changing among them) the checker of
// tolvane-sim --check tries in a second on one core, for each
// shipped example that waits with tolv_waitInput (directly or through the
// helper library's main); the figure printed is the slowest example's.
//   checkbench EXAMPLES_FOLDER [SECONDS_EACH]
// Each example's rate goes to standard error as "NAME RATE".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/check.h"

namespace {

constexpr size_t eventsPerTimeline = 40;
constexpr uint32_t timelinesPerRound = 200;

bool waitsForInput(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text.find("tolv_waitInput") != std::string::npos || text.find("tv.run(") != std::string::npos;
}

// Rounds of timelines, each round from a seed of its own, until the time is
// spent; a fault found is no figure.
double timelinesPerSecond(const std::string& script, double seconds) {
  SimOptions options;
  options.script = script;
  CheckPlan plan;
  if (planCheck(options, plan) != simCompleted) return -1;
  plan.runs = timelinesPerRound;
  plan.eventsPerTimeline = eventsPerTimeline;
  size_t timelines = 0;
  const auto began = std::chrono::steady_clock::now();
  double elapsed = 0;
  for (uint64_t seed = 1; elapsed < seconds; ++seed) {
    plan.seed = seed;
    const CheckSearch search = searchForFault(plan);
    if (search.found) return -1;
    timelines += search.timelines;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }
  return static_cast<double>(timelines) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: checkbench EXAMPLES_FOLDER [SECONDS_EACH]\n", stderr);
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 1.0;
  std::vector<std::filesystem::path> examples;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.path().extension() == ".lua" && waitsForInput(entry.path())) examples.push_back(entry.path());
  std::sort(examples.begin(), examples.end());
  if (examples.empty()) {
    std::fprintf(stderr, "checkbench: no example that waits in %s\n", argv[1]);
    return 1;
  }
  double slowest = 0;
  for (const auto& example : examples) {
    const double rate = timelinesPerSecond(example.string(), seconds);
    if (rate < 0) {
      std::fprintf(stderr, "checkbench: %s cannot be read or fails its check\n", example.string().c_str());
      return 1;
    }
    std::fprintf(stderr, "%s %.0f\n", example.filename().string().c_str(), rate);
    if (slowest == 0 || rate < slowest) slowest = rate;
  }
  std::printf("%.0f\n", slowest);
  return 0;
}
