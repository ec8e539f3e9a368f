// The hook's health check on its counts: at each check the keyboard's raw
// input and the hook's calls so far, and whether the probe was seen, with the
// verdict expected.

#include <gtest/gtest.h>

#include <vector>

#include "capture/hook_health.h"

namespace {

struct Check {
  uint64_t raw, hook;
  bool probeSeen;
  HookVerdict verdict;
};

struct HealthCase {
  const char* label;
  std::vector<Check> checks;  // after a start with both counts at 0
};

constexpr HookVerdict alive = HookVerdict::alive;
constexpr HookVerdict probe = HookVerdict::sendProbe;
constexpr HookVerdict reinstall = HookVerdict::reinstall;

const HealthCase healthCases[] = {
    {"no input at all", {{0, 0, false, alive}, {0, 0, false, alive}, {0, 0, false, alive}}},
    {"steady typing that the hook sees", {{10, 10, false, alive}, {20, 20, false, alive}, {30, 30, false, alive}}},
    {"the hook a period behind the raw input is not lost",
     {{10, 0, false, alive}, {20, 10, false, alive}, {30, 20, false, alive}}},
    {"steady typing over a lost hook: the probe at the second check, the hook anew at the third",
     {{10, 0, false, alive}, {20, 0, false, probe}, {30, 0, false, reinstall}}},
    {"lost after the first check: judged one check later",
     {{10, 10, false, alive}, {20, 10, false, alive}, {30, 10, false, probe}, {40, 10, false, reinstall}}},
    {"one burst, then quiet: still judged, a period later",
     {{10, 0, false, alive}, {10, 0, false, probe}, {10, 0, false, reinstall}}},
    {"a later hook that lets the probe through is not overtaken, probed again as keys keep coming",
     {{10, 0, false, alive},
      {20, 0, false, probe},
      {30, 1, true, alive},
      {40, 1, false, alive},
      {50, 1, false, probe},
      {60, 2, true, alive}}},
    {"the hook's count moved since the earlier check: alive",
     {{10, 0, false, alive}, {20, 1, false, alive}, {30, 1, false, alive}, {40, 1, false, probe}}},
    {"keys at the hook and none at the raw input: alive", {{0, 10, false, alive}, {0, 10, false, alive}}},
};

TEST(HookHealth, EachCheckJudgesTheCounts) {
  for (const HealthCase& c : healthCases) {
    SCOPED_TRACE(c.label);
    HookWatch watch;
    restartHookWatch(watch, 0, 0);
    for (size_t i = 0; i < c.checks.size(); ++i) {
      const Check& check = c.checks[i];
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(check.verdict, judgeKeyboardHook(watch, check.raw, check.hook, check.probeSeen));
    }
  }
}

// After a new hook, the counts start afresh: the old gap is no evidence.
TEST(HookHealth, AReinstalledHookIsJudgedAfresh) {
  HookWatch watch;
  restartHookWatch(watch, 0, 0);
  EXPECT_EQ(alive, judgeKeyboardHook(watch, 10, 0, false));
  EXPECT_EQ(probe, judgeKeyboardHook(watch, 20, 0, false));
  EXPECT_EQ(reinstall, judgeKeyboardHook(watch, 30, 0, false));
  EXPECT_EQ(alive, judgeKeyboardHook(watch, 40, 10, false));
  EXPECT_EQ(alive, judgeKeyboardHook(watch, 50, 20, false));
}

struct ProbeCase {
  const char* label;
  uint32_t vkCode, flags;
  uintptr_t extraInfo;
  bool probe;
};

const ProbeCase probeCases[] = {
    {"the probe", hookProbeKey, 0x90, hookProbeMarker, true},
    {"its key and marker, not injected", hookProbeKey, 0x80, hookProbeMarker, false},
    {"another key with its marker", 0x41, 0x90, hookProbeMarker, false},
    {"its key with another marker", hookProbeKey, 0x90, 0x546F6C76, false},
};

TEST(HookHealth, TheProbeIsKnownByItsKeyAndMarker) {
  for (const ProbeCase& c : probeCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.probe, isHookProbe(c.vkCode, c.flags, c.extraInfo));
  }
}

}  // namespace
