// tolvane-sim: runs a script with the program's own script host against a
// timeline of key events on a virtual clock, and prints what the script does.

#include <cstdio>
#include <string>

#include "sim/check.h"
#include "sim/console.h"
#include "sim/clock.h"
#include "sim/options.h"
#include "sim/probe.h"
#include "sim/run.h"
#include "sim/timeline.h"

namespace {

constexpr int usageError = 2;

bool readAll(std::FILE* file, std::string& text) {
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return !std::ferror(file);
}

bool readTimelineFile(const std::string& name, std::string& text) {
  if (name == "-") return readAll(stdin, text);
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return false;
  const bool ok = readAll(file, text);
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  prepareConsole();
  const OptionsReading reading = parseOptions(argc, argv);
  if (!reading.ok) {
    std::fprintf(stderr, "tolvane-sim: %s\n%s", reading.error.c_str(), simUsageHint);
    return usageError;
  }
  const SimOptions& options = reading.options;
  if (options.help) {
    std::fputs(simUsage, stdout);
    return 0;
  }
  if (options.check) {
    const int status = runCheck(options);
    std::fflush(stdout);
    return status;
  }
  std::string text;
  if (!options.fromFile)
    text = options.timeline;
  else if (!readTimelineFile(options.timeline, text)) {
    std::fprintf(stderr, "tolvane-sim: cannot read the timeline file \"%s\"\n", options.timeline.c_str());
    return usageError;
  }
  const ScriptProbe probe = options.layout.empty() ? probeScript(options.script.c_str(), nullptr) : ScriptProbe{};
  const KeyLayout& layout = layoutOfRun(options.layout, probe);
  setVirtualKeyboard(layout);
  const Timeline timeline = parseTimeline(text, layout);
  if (!timeline.ok) {
    const std::string where = options.fromFile ? options.timeline : "timeline";
    std::fprintf(stderr, "tolvane-sim: %s: %s\n", where.c_str(), describeTimelineError(timeline.error).c_str());
    return usageError;
  }
  const int status = runSimulation(options, timeline);
  std::fflush(stdout);
  return status;
}
