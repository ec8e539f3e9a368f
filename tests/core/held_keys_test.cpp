#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "tests/core/fixture.h"

namespace {

// The sent keys as "vk 0x41 up", "scan 0x1d ext up", "char 0x3042 up".
std::string describeInput(const KeyInput& input) {
  char text[40];
  const char* up = (input.dwFlags & 0x2) ? " up" : "";
  if (input.dwFlags & 0x4)
    std::snprintf(text, sizeof text, "char 0x%x%s", input.wScan, up);
  else if (input.dwFlags & 0x8)
    std::snprintf(text, sizeof text, "scan 0x%x%s%s", input.wScan, (input.dwFlags & 0x1) ? " ext" : "", up);
  else
    std::snprintf(text, sizeof text, "vk 0x%x%s", input.wVk, up);
  return text;
}

std::vector<std::string> sentKeys() {
  std::vector<std::string> keys;
  for (const SentKey& k : doubleSentKeys) keys.push_back(describeInput(k.input));
  return keys;
}

std::vector<std::string> held() {
  std::vector<std::string> keys;
  for (const KeyInput& k : heldKeyReleases()) keys.push_back(describeInput(k));
  return keys;
}

bool acceptAll(const KeyInput&) { return true; }

class HeldKeysTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    releaseHeldKeys(acceptAll);  // forgets what earlier tests left
  }
};

using Keys = std::vector<std::string>;

struct HeldCase {
  const char* script;
  Keys held;  // what a release of the held keys would send
};

TEST_F(HeldKeysTest, WhatIsSentDownAndNotUpIsHeld) {
  const HeldCase cases[] = {
      {"tolv_sendVkCode(0xA2)", {"vk 0xa2 up"}},
      {"tolv_sendVkCode(0xA2) tolv_sendVkCode(0xA2)", {"vk 0xa2 up"}},  // a repeat is one key
      {"tolv_sendVkCode(0xA2) tolv_sendVkCode(0xA2, true)", {}},
      {"tolv_sendVkCode(0x141)", {"vk 0x141 up"}},  // as sent
      {"tolv_sendVkCode(0x41, true)", {}},          // a release of nothing held
      {"tolv_sendScanCode(0x1D) tolv_sendScanCode(0xE01D)", {"scan 0x1d up", "scan 0x1d ext up"}},
      {"tolv_sendScanCode(0xE01D) tolv_sendScanCode(0x1D, true)", {"scan 0x1d ext up"}},  // another key
      {"tolv_sendScanCode(0x11D)", {"scan 0x1d up"}},  // bits 8 to 12 count for nothing
      {"tolv_sendUnicodeCharacter(0x3042)", {"char 0x3042 up"}},
      {"tolv_sendUnicodeCharacter(0x3042) tolv_sendUnicodeCharacter(0x3042, true)", {}},
      // One of each set, in the order of the sets.
      {"tolv_sendUnicodeCharacter(0xD83D) tolv_sendScanCode(0x2A) tolv_sendVkCode(0x10)",
       {"vk 0x10 up", "scan 0x2a up", "char 0xd83d up"}},
      // The same number in different sets is three keys.
      {"tolv_sendVkCode(0x1D) tolv_sendScanCode(0x1D) tolv_sendUnicodeCharacter(0x1D)",
       {"vk 0x1d up", "scan 0x1d up", "char 0x1d up"}},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.script);
    releaseHeldKeys(acceptAll);
    run(c.script);
    EXPECT_EQ(c.held, held());
  }
}

TEST_F(HeldKeysTest, ReleasingSendsEachOnceAndForgetsIt) {
  run("tolv_sendVkCode(0xA2) tolv_sendScanCode(0xE038) tolv_sendUnicodeCharacter(0xE9)");
  doubleSentKeys.clear();
  releaseHeldKeys(sendOwnKeyInput);
  EXPECT_EQ((Keys{"vk 0xa2 up", "scan 0x38 ext up", "char 0xe9 up"}), sentKeys());
  for (const SentKey& k : doubleSentKeys) EXPECT_EQ(ownInjectionMarker, k.extraInfo);
  EXPECT_TRUE(held().empty());
  doubleSentKeys.clear();
  releaseHeldKeys(sendOwnKeyInput);
  EXPECT_TRUE(sentKeys().empty());
}

// On the secure desktop the system refuses input: the key stays held and is
// released the next time.
TEST_F(HeldKeysTest, ARefusedReleaseStaysHeld) {
  run("tolv_sendVkCode(0xA2)");
  doubleSentKeys.clear();
  doubleSendRefused = true;
  releaseHeldKeys(sendMarkedKeyInput);
  EXPECT_EQ(Keys{"vk 0xa2 up"}, held());
  doubleSendRefused = false;
  releaseHeldKeys(sendMarkedKeyInput);
  EXPECT_EQ(Keys{"vk 0xa2 up"}, sentKeys());
  EXPECT_TRUE(held().empty());
}

// A press the system refused holds nothing down.
TEST_F(HeldKeysTest, ARefusedPressIsNotHeld) {
  doubleSendRefused = true;
  run("tolv_sendVkCode(0xA2)");
  EXPECT_TRUE(held().empty());
}

// The main thread marks its releases as its own, which the program's hook
// passes, and leaves the script thread's flag alone.
TEST_F(HeldKeysTest, TheMainThreadsReleasesLeaveTheFlagAlone) {
  run("tolv_sendVkCode(0xA2)");
  doubleSentKeys.clear();
  releaseHeldKeys(sendMarkedKeyInput);
  ASSERT_EQ(1u, doubleSentKeys.size());
  EXPECT_FALSE(doubleSentKeys[0].sendingInputRaised);
  EXPECT_EQ(ownReleaseMarker, doubleSentKeys[0].extraInfo);
}

// A script that fails with a key down: the release goes out, as the
// program's own injection, before the failure box waits for the user.
TEST_F(HeldKeysTest, AFailedScriptsKeysAreReleasedBeforeItsBox) {
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / "tolvane-held-keys.lua";
  std::ofstream(script) << "function main() tolv_sendVkCode(0xA2) tolv_sendUnicodeCharacter(0x41) "
                           "tolv_sendUnicodeCharacter(0x41, true) error('x') end";
  runScriptHost(script.string().c_str());
  fs::remove(script);
  EXPECT_EQ((Keys{"vk 0xa2", "char 0x41", "char 0x41 up", "vk 0xa2 up"}), sentKeys());
  ASSERT_EQ(1u, doubleKeysSentBeforeFailure.size());
  EXPECT_EQ(4u, doubleKeysSentBeforeFailure[0]);
  EXPECT_TRUE(doubleSentKeys.back().sendingInputRaised);
}

}  // namespace
