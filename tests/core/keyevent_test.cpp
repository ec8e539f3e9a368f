#include <gtest/gtest.h>

#include "capture/keyevent.h"
#include "capture/own_injection.h"

namespace {

struct HookCase {
  const char* label;
  uint64_t wParam;
  uint32_t vkCode, scanCode, flags;
  KeyEvent expected;
};

const HookCase hookCases[] = {
    {"A down", 0x0100, 0x41, 0x1E, 0x00, {0x41, 0x1E, 0, 77}},
    {"A up", 0x0101, 0x41, 0x1E, 0x80, {0x41, 0x1E, 1, 77}},
    {"right Ctrl down", 0x0100, 0xA3, 0x1D, 0x01, {0xA3, 0xE01D, 0, 77}},
    {"right Ctrl up", 0x0101, 0xA3, 0x1D, 0x81, {0xA3, 0xE01D, 1, 77}},
    {"left Ctrl", 0x0100, 0xA2, 0x1D, 0x00, {0xA2, 0x1D, 0, 77}},
    {"F4 with Alt down", 0x0104, 0x73, 0x3E, 0x20, {0x73, 0x3E, 0, 77}},
    {"F4 with Alt up", 0x0105, 0x73, 0x3E, 0xA0, {0x73, 0x3E, 1, 77}},
    {"injected", 0x0100, 0x42, 0x30, 0x10, {0x42, 0x30, 0, 77}},
    {"unknown message reads as a press", 0x0999, 0x42, 0x30, 0x80, {0x42, 0x30, 0, 77}},
    {"full range", 0x0100, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF, {0xFFFFFFFF, 0xFFFFFFFF, 0, 77}},
    {"a character down", 0x0100, 0xE7, 0xE9, 0x10, {0xE7, 0, 0, 77, 0xE9}},
    {"a character up, as Wine sends it", 0x0101, 0xE7, 0x3042, 0x10, {0xE7, 0, 1, 77, 0x3042}},
    {"a character's unit is 16 bits", 0x0100, 0xE7, 0x1D83D, 0x01, {0xE7, 0, 0, 77, 0xD83D}},
    {"a key with no scan code", 0x0100, 0x41, 0, 0x10, {0x41, 0, 0, 77}},
};

TEST(HookKeyEvent, FromTheHooksData) {
  for (const HookCase& c : hookCases) {
    SCOPED_TRACE(c.label);
    const KeyEvent e = keyEventFromHook(c.wParam, c.vkCode, c.scanCode, c.flags, 77);
    EXPECT_EQ(c.expected.vkCode, e.vkCode);
    EXPECT_EQ(c.expected.scanCode, e.scanCode);
    EXPECT_EQ(c.expected.keyUp, e.keyUp);
    EXPECT_EQ(c.expected.time, e.time);
    EXPECT_EQ(c.expected.character, e.character);
  }
}

struct PassCase {
  const char* label;
  bool sending;
  uint32_t flags;
  uintptr_t extraInfo;
  bool keyUp;
  bool passes;
  bool passing = false;  // the passer thread inside SendInput
};

// Only our own injection, made while the script thread is inside SendInput,
// passes; another program's event that arrives meanwhile is captured. The
// main thread's releases pass whenever they come, and only releases do; the
// passer's events pass while it is inside SendInput, by its own flag.
const PassCase passCases[] = {
    {"ours while sending", true, 0x10, ownInjectionMarker, false, true},
    {"ours, up, while sending", true, 0x90, ownInjectionMarker, true, true},
    {"ours after sending", false, 0x10, ownInjectionMarker, false, false},
    {"physical while sending", true, 0x00, 0, false, false},
    {"physical with the marker", true, 0x00, ownInjectionMarker, false, false},
    {"another program's while sending", true, 0x10, 0, false, false},
    {"another program's with other extra info", true, 0x10, 0x1234, false, false},
    {"the main thread's release", false, 0x90, ownReleaseMarker, true, true},
    {"the main thread's release while sending", true, 0x90, ownReleaseMarker, true, true},
    {"a press with the release marker", false, 0x10, ownReleaseMarker, false, false},
    {"a press with the release marker while sending", true, 0x10, ownReleaseMarker, false, false},
    {"physical with the release marker", false, 0x80, ownReleaseMarker, true, false},
    {"the passer's while it sends", false, 0x10, ownPassMarker, false, true, true},
    {"the passer's release while it sends", false, 0x90, ownPassMarker, true, true, true},
    {"the pass marker while only the script sends", true, 0x10, ownPassMarker, false, false},
    {"the pass marker with no one sending", false, 0x10, ownPassMarker, false, false},
    {"physical with the pass marker while the passer sends", false, 0x00, ownPassMarker, false, false, true},
    {"the script's marker while only the passer sends", false, 0x10, ownInjectionMarker, false, false, true},
};

TEST(HookKeyEvent, OnlyOwnInjectionsPass) {
  for (const PassCase& c : passCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.passes, isOwnInjection(c.sending, c.flags, c.extraInfo, c.keyUp, c.passing));
  }
}

}  // namespace
