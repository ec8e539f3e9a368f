#include "sim/shrink.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "sim/timeline.h"

namespace {

// What "shorter" means, compared in this order.
struct Size {
  size_t events;
  size_t keys;
  size_t contexts;  // app:, ime: and imemode: tokens
  uint64_t time;
  size_t repeatingPresses;
  size_t steps;
  size_t keyRanks;  // the keys' places in the list, added: the first keys read as the plainest
  auto tied() const { return std::tie(events, keys, contexts, time, repeatingPresses, steps, keyRanks); }
  bool operator<(const Size& other) const { return tied() < other.tied(); }
};

bool isPress(const Step& step) { return step.kind == StepKind::press || step.kind == StepKind::repeatingPress; }

Size sizeOf(const std::vector<Step>& steps) {
  Size size{keyEventCount(steps), 0, 0, 0, 0, steps.size(), 0};
  std::set<uint32_t> used;
  for (const Step& step : steps) {
    if (step.kind == StepKind::wait)
      size.time += step.ms;
    else if (step.kind == StepKind::context)
      ++size.contexts;
    else
      used.insert(step.key);
    if (step.kind == StepKind::repeatingPress) ++size.repeatingPresses;
  }
  size.keys = used.size();
  for (uint32_t key : used) size.keyRanks += key;
  return size;
}

// Adjacent waits become one; waits of 0 go.
std::vector<Step> tidied(const std::vector<Step>& steps) {
  std::vector<Step> out;
  for (const Step& step : steps) {
    if (step.kind == StepKind::wait) {
      if (step.ms == 0) continue;
      if (!out.empty() && out.back().kind == StepKind::wait) {
        out.back().ms += step.ms;
        continue;
      }
    }
    out.push_back(step);
  }
  return out;
}

struct Shrinker {
  const std::vector<CheckKey>& keys;
  const StillFails& stillFails;
  size_t maxRuns;
  std::vector<Step> best;
  Size bestSize;
  size_t runs = 0;
};

bool outOfRuns(const Shrinker& s) { return s.runs >= s.maxRuns; }

// Takes the candidate when it is well formed, shorter and still fails.
bool tryCandidate(Shrinker& s, const std::vector<Step>& steps) {
  if (outOfRuns(s)) return false;
  const std::vector<Step> candidate = tidied(steps);
  if (!wellFormed(candidate, s.keys)) return false;
  const Size size = sizeOf(candidate);
  if (!(size < s.bestSize)) return false;
  ++s.runs;
  if (!s.stillFails(candidate)) return false;
  s.best = candidate;
  s.bestSize = size;
  return true;
}

// Each press with the index of its release.
std::vector<std::pair<size_t, size_t>> pressesWithReleases(const std::vector<Step>& steps) {
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!isPress(steps[i])) continue;
    for (size_t j = i + 1; j < steps.size(); ++j) {
      if (steps[j].kind == StepKind::release && steps[j].key == steps[i].key) {
        pairs.emplace_back(i, j);
        break;
      }
    }
  }
  return pairs;
}

std::vector<Step> withoutPairs(const std::vector<Step>& steps, const std::vector<std::pair<size_t, size_t>>& pairs,
                               size_t first, size_t count) {
  std::vector<bool> removed(steps.size(), false);
  for (size_t p = first; p < first + count && p < pairs.size(); ++p)
    removed[pairs[p].first] = removed[pairs[p].second] = true;
  std::vector<Step> out;
  for (size_t i = 0; i < steps.size(); ++i)
    if (!removed[i]) out.push_back(steps[i]);
  return out;
}

// Whole keystrokes (a press and its release) go, in halves, then quarters,
// down to one at a time.
bool removeKeystrokes(Shrinker& s) {
  bool progress = false;
  for (size_t chunk = std::max<size_t>(1, pressesWithReleases(s.best).size() / 2); chunk >= 1; chunk /= 2) {
    for (size_t first = 0;;) {
      const auto pairs = pressesWithReleases(s.best);
      if (first >= pairs.size() || outOfRuns(s)) break;
      if (tryCandidate(s, withoutPairs(s.best, pairs, first, chunk)))
        progress = true;
      else
        first += chunk;
    }
    if (chunk == 1) break;
  }
  return progress;
}

// A press and its release with nothing but waits between: a tap.
bool isTap(const std::vector<Step>& steps, const std::pair<size_t, size_t>& pair) {
  for (size_t k = pair.first + 1; k < pair.second; ++k)
    if (steps[k].kind != StepKind::wait && steps[k].kind != StepKind::context) return false;
  return true;
}

// Two keystrokes become one held press that repeats once: one event fewer,
// which only a repeat can take off an even count.
bool mergeIntoRepeat(Shrinker& s) {
  const auto pairs = pressesWithReleases(s.best);
  for (size_t t = 0; t < pairs.size(); ++t) {
    if (!isTap(s.best, pairs[t])) continue;
    for (size_t o = 0; o < pairs.size(); ++o) {
      if (o == t || outOfRuns(s)) continue;
      std::vector<Step> steps = s.best;
      const Step press{StepKind::repeatingPress, steps[pairs[t].first].key, 0};
      const Step release = steps[pairs[t].second];
      steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(pairs[t].first),
                  steps.begin() + static_cast<std::ptrdiff_t>(pairs[t].second) + 1);
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(pairs[t].first),
                   {press, Step{StepKind::wait, 0, timelineRepeatDelay + 1}, release});
      // The other keystroke's indices, moved by the tap's new length.
      const std::ptrdiff_t shift = 3 - static_cast<std::ptrdiff_t>(pairs[t].second - pairs[t].first + 1);
      auto moved = [&](size_t i) {
        return i > pairs[t].second ? static_cast<size_t>(static_cast<std::ptrdiff_t>(i) + shift) : i;
      };
      const std::vector<std::pair<size_t, size_t>> other{{moved(pairs[o].first), moved(pairs[o].second)}};
      if (tryCandidate(s, withoutPairs(steps, other, 0, 1))) return true;
    }
  }
  return false;
}

// A press that repeats becomes one that does not.
bool stopRepeats(Shrinker& s) {
  bool progress = false;
  for (size_t i = 0; i < s.best.size(); ++i) {
    if (s.best[i].kind != StepKind::repeatingPress) continue;
    std::vector<Step> steps = s.best;
    steps[i].kind = StepKind::press;
    if (tryCandidate(s, steps)) progress = true;
  }
  return progress;
}

std::vector<Step> renamed(const std::vector<Step>& steps, uint32_t from, uint32_t to) {
  std::vector<Step> out = steps;
  for (Step& step : out)
    if (step.kind != StepKind::wait && step.kind != StepKind::context && step.key == from) step.key = to;
  return out;
}

// A key becomes another that the timeline already uses (one key fewer), or
// else one earlier in the list of keys (a plainer timeline).
bool fewerKeys(Shrinker& s) {
  bool progress = false;
  std::vector<uint32_t> used;
  for (const Step& step : s.best)
    if (step.kind != StepKind::wait && step.kind != StepKind::context &&
        std::find(used.begin(), used.end(), step.key) == used.end())
      used.push_back(step.key);
  for (size_t from = used.size(); from-- > 0;) {
    bool merged = false;
    for (size_t to = 0; to < used.size() && !merged; ++to)
      if (to != from && tryCandidate(s, renamed(s.best, used[from], used[to]))) merged = progress = true;
    if (merged) continue;
    for (uint32_t plainer = 0; plainer < used[from]; ++plainer) {
      if (std::find(used.begin(), used.end(), plainer) != used.end()) continue;
      if (tryCandidate(s, renamed(s.best, used[from], plainer))) {
        used[from] = plainer;
        progress = true;
        break;
      }
    }
  }
  return progress;
}

// The contexts that the fault does not need go: all at once, else one by one.
bool removeContexts(Shrinker& s) {
  std::vector<Step> none;
  for (const Step& step : s.best)
    if (step.kind != StepKind::context) none.push_back(step);
  if (none.size() == s.best.size()) return false;
  if (tryCandidate(s, none)) return true;
  bool progress = false;
  for (size_t i = s.best.size(); i-- > 0;) {
    if (i >= s.best.size() || s.best[i].kind != StepKind::context) continue;
    std::vector<Step> steps = s.best;
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
    if (tryCandidate(s, steps)) progress = true;
  }
  return progress;
}

// Each wait as short as it can be: none at all, else the shortest that still
// fails, by halving the range (a fault that comes and goes with the length
// may leave a longer one).
bool shorterWaits(Shrinker& s) {
  bool progress = false;
  for (size_t i = 0; i < s.best.size(); ++i) {
    if (s.best[i].kind != StepKind::wait) continue;
    const size_t before = s.best.size();
    std::vector<Step> steps = s.best;
    steps[i].ms = 0;
    if (tryCandidate(s, steps)) {
      progress = true;
      if (s.best.size() < before) --i;  // the steps after it moved down
      continue;
    }
    uint64_t failing = s.best[i].ms, passing = 0;
    while (failing - passing > 1 && !outOfRuns(s)) {
      const uint64_t middle = passing + (failing - passing) / 2;
      steps = s.best;
      steps[i].ms = middle;
      if (tryCandidate(s, steps)) {
        failing = middle;
        progress = true;
      } else {
        passing = middle;
      }
    }
  }
  return progress;
}

}  // namespace

bool wellFormed(const std::vector<Step>& steps, const std::vector<CheckKey>& keys) {
  std::vector<uint32_t> down;  // key indices
  size_t atOnce = 0;
  for (const Step& step : steps) {
    if (step.kind == StepKind::wait) {
      if (step.ms > 0) atOnce = 0;
      continue;
    }
    if (step.kind == StepKind::context) continue;
    if (++atOnce > checkMaxAtOnce) return false;
    if (isPress(step)) {
      for (uint32_t key : down)
        if (keys[key].physical == keys[step.key].physical) return false;
      down.push_back(step.key);
    } else {
      const auto held = std::find(down.begin(), down.end(), step.key);
      if (held == down.end()) return false;
      down.erase(held);
    }
  }
  return down.empty();
}

Shrinking shrinkTimeline(const std::vector<Step>& steps, const std::vector<CheckKey>& keys,
                         const StillFails& stillFails, size_t maxRuns) {
  Shrinker s{keys, stillFails, maxRuns, steps, sizeOf(steps)};
  const std::vector<Step> tidy = tidied(steps);
  if (sizeOf(tidy) < s.bestSize && wellFormed(tidy, keys)) tryCandidate(s, tidy);
  for (bool progress = true; progress && !outOfRuns(s);) {
    progress = removeKeystrokes(s);
    progress = removeContexts(s) || progress;
    progress = mergeIntoRepeat(s) || progress;
    progress = stopRepeats(s) || progress;
    progress = fewerKeys(s) || progress;
    progress = shorterWaits(s) || progress;
  }
  return Shrinking{s.best, s.runs};
}
