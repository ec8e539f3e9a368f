#include <gtest/gtest.h>

#include "capture/own_injection.h"
#include "synthesis/held_keys.h"
#include "synthesis/send_gate.h"
#include "synthesis/synthesis.h"
#include "tests/core/fixture.h"

namespace {

// The sent keys as "vk 0xa2", "vk 0xa2 up", and who sent them: "script"
// with the flag raised, "main" with the release marker.
std::vector<std::string> sent() {
  std::vector<std::string> keys;
  for (const SentKey& k : doubleSentKeys) {
    char text[40];
    const char* by = k.extraInfo == ownReleaseMarker ? "main" : k.sendingInputRaised ? "script" : "?";
    std::snprintf(text, sizeof text, "%s vk 0x%x%s", by, k.input.wVk, (k.input.dwFlags & 0x2) ? " up" : "");
    keys.push_back(text);
  }
  return keys;
}

std::vector<std::string> held() {
  std::vector<std::string> keys;
  for (const KeyInput& k : heldKeyReleases()) keys.push_back(std::to_string(k.wVk));
  return keys;
}

using Keys = std::vector<std::string>;

// What the main thread does at a pause: the gate closes, then the keys go up.
void pauseSweep() {
  closeScriptSends();
  releaseHeldKeys(sendMarkedKeyInput);
}

class SendGate : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    releaseHeldKeys([](const KeyInput&) { return true; });
  }
  void TearDown() override {
    resetScriptSends();
    ScriptTest::TearDown();
  }
};

// While the gate is closed every send and IME request returns as if done,
// with the answers of no IME window; once open, they go out again.
TEST_F(SendGate, ClosedSendsAndAsksNothing) {
  doubleImeAnswer = 1;
  const char* script = "tolv_sendVkCode(0x41) tolv_sendScanCode(0x1E, true) tolv_sendUnicodeCharacter(0x3042) "
                       "tolv_enableIme() tolv_disableIme() tolv_setImeConversionMode(9) "
                       "return tolv_isImeEnabled(), tolv_getImeConversionMode()";
  closeScriptSends();
  EXPECT_EQ("false nil", run(script));
  EXPECT_TRUE(doubleSentKeys.empty());
  EXPECT_TRUE(doubleImeRequests.empty());
  EXPECT_TRUE(held().empty());
  openScriptSends();
  EXPECT_EQ("true 1", run(script));
  EXPECT_EQ(3u, doubleSentKeys.size());
  EXPECT_EQ(5u, doubleImeRequests.size());
}

// The main thread's sweep falls inside the script's SendInput, before the
// press is noted: the script thread sends the release itself once its
// SendInput has returned. A sweep that has seen the press already released
// it; the script's release comes second. Each case ends with nothing held.
TEST_F(SendGate, APressThatRacesTheSweepIsReleasedAfterIt) {
  const struct {
    const char* label;
    const char* script;
    std::function<void()> during;  // in the last send of the script
    Keys sent;
  } cases[] = {
      {"a pause", "tolv_sendVkCode(0xA2)", pauseSweep, {"script vk 0xa2", "script vk 0xa2 up"}},
      {"a pause and a resume at once",
       "tolv_sendVkCode(0xA2)",
       [] {
         pauseSweep();
         openScriptSends();
       },
       {"script vk 0xa2", "script vk 0xa2 up"}},
      {"a release under way",
       "tolv_sendVkCode(0xA2) tolv_sendVkCode(0xA2, true)",
       pauseSweep,
       {"script vk 0xa2", "main vk 0xa2 up", "script vk 0xa2 up"}},
      {"a repeated press: the sweep saw the key",
       "tolv_sendVkCode(0xA2) tolv_sendVkCode(0xA2)",
       pauseSweep,
       {"script vk 0xa2", "main vk 0xa2 up", "script vk 0xa2", "script vk 0xa2 up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    resetPlatformDouble();
    resetScriptSends();
    const std::string script = c.script;
    const size_t last = script.rfind("tolv_");
    run(script.substr(0, last));
    doubleDuringSend = c.during;
    run(script.substr(last));
    EXPECT_EQ(c.sent, sent());
    EXPECT_TRUE(held().empty());
  }
}

// At the exit the main thread does not wait for a send under way: the
// script thread, its race's release sent, ends the process with the code.
TEST_F(SendGate, TheExitHandsOverToASendUnderWay) {
  bool handedOver = false;
  doubleDuringSend = [&] {
    pauseSweep();
    handedOver = !handOverProcessEnd(7);
  };
  try {
    sendKey(KeyInputKind::virtualKey, 0xA2, false);
    ADD_FAILURE() << "the process did not end";
  } catch (const DoubleProcessEnd& end) {
    EXPECT_EQ(7, end.code);
  }
  EXPECT_TRUE(handedOver);
  EXPECT_EQ((Keys{"script vk 0xa2", "script vk 0xa2 up"}), sent());
}

// With no send under way the main thread ends the process itself; a send
// that begins before it has sends nothing, and ends the process too.
TEST_F(SendGate, TheExitWithNoSendUnderWayIsTheMainThreads) {
  run("tolv_sendVkCode(0xA2)");
  pauseSweep();
  EXPECT_TRUE(handOverProcessEnd(4));
  try {
    sendKey(KeyInputKind::virtualKey, 0x41, false);
    ADD_FAILURE() << "the process did not end";
  } catch (const DoubleProcessEnd& end) {
    EXPECT_EQ(4, end.code);
  }
  EXPECT_EQ((Keys{"script vk 0xa2", "main vk 0xa2 up"}), sent());
}

// The key counts as held until its release has been sent.
TEST_F(SendGate, AHeldKeyIsHeldUntilItsReleaseIsSent) {
  run("tolv_sendVkCode(0xA2)");
  Keys heldDuringTheRelease;
  doubleDuringSend = [&] { heldDuringTheRelease = held(); };
  pauseSweep();
  EXPECT_EQ(Keys{"162"}, heldDuringTheRelease);
  EXPECT_TRUE(held().empty());
}

}  // namespace
