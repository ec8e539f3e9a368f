#ifndef TOLVANE_SIM_SHRINK_H
#define TOLVANE_SIM_SHRINK_H

// Shrinking a failing timeline to the shortest one found that still fails:
// fewer key events first, then fewer keys, then fewer contexts (app:, ime:
// and imemode:), then shorter times. Every
// timeline tried is well formed: each press has its release, no key is
// pressed while it is down, and no moment has more than checkMaxAtOnce key
// events.

#include <cstddef>
#include <functional>
#include <vector>

#include "sim/generate.h"

// Whether the steps still show the fault; one run of the script each.
using StillFails = std::function<bool(const std::vector<Step>&)>;

struct Shrinking {
  std::vector<Step> steps;
  size_t runs = 0;  // the script's runs that the shrinking took
};

// steps fails; the result fails too. At most maxRuns runs.
Shrinking shrinkTimeline(const std::vector<Step>& steps, const std::vector<CheckKey>& keys,
                         const StillFails& stillFails, size_t maxRuns);

// Each press released by the end, no physical key pressed while it is down,
// at most checkMaxAtOnce key events at one moment.
bool wellFormed(const std::vector<Step>& steps, const std::vector<CheckKey>& keys);

#endif
