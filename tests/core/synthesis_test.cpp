#include <gtest/gtest.h>

#include "capture/own_injection.h"
#include "synthesis/keyinput.h"
#include "tests/core/fixture.h"

namespace {

struct InjectionCase {
  const char* call;
  KeyInput sent;
};

const InjectionCase injectionCases[] = {
    {"tolv_sendVkCode(0x41)", {0x41, 0, 0x0}},
    {"tolv_sendVkCode(0x41, true)", {0x41, 0, 0x2}},
    {"tolv_sendVkCode(0x41, 0)", {0x41, 0, 0x2}},
    {"tolv_sendVkCode(0x41, '')", {0x41, 0, 0x2}},
    {"tolv_sendVkCode(0x41, false)", {0x41, 0, 0x0}},
    {"tolv_sendVkCode(0x41, nil, true)", {0x41, 0, 0x0}},
    {"tolv_sendVkCode(65.9)", {65, 0, 0x0}},
    {"tolv_sendVkCode('65')", {65, 0, 0x0}},
    {"tolv_sendVkCode('abc')", {0, 0, 0x0}},
    {"tolv_sendVkCode()", {0, 0, 0x0}},
    {"tolv_sendVkCode(-1)", {0xFFFF, 0, 0x0}},
    {"tolv_sendVkCode(math.huge)", {0, 0, 0x0}},
    {"tolv_sendVkCode(0x10041)", {0x41, 0, 0x0}},
    {"tolv_sendVkCode(0x141)", {0x141, 0, 0x0}},  // wVk is the low 16 bits
    {"tolv_sendScanCode(0x1E)", {0x11E, 0x1E, 0x8}},
    {"tolv_sendScanCode(0x1E, true)", {0x11E, 0x1E, 0xA}},
    {"tolv_sendScanCode(0xE01D)", {0xA3, 0x1D, 0x9}},
    {"tolv_sendScanCode(0xE01D, true)", {0xA3, 0x1D, 0xB}},
    {"tolv_sendScanCode(0x11D)", {0x11D, 0x1D, 0x8}},
    {"tolv_sendScanCode(0x1F1D)", {0x11D, 0x1D, 0x8}},  // bits 8 to 12 ignored
    {"tolv_sendScanCode(0x2000)", {0, 0x00, 0x9}},
    {"tolv_sendScanCode(0x8000)", {0, 0x00, 0x9}},
    {"tolv_sendScanCode(0x1E01D)", {0xA3, 0x1D, 0x9}},
    {"tolv_sendScanCode(-1)", {0, 0xFF, 0x9}},
    {"tolv_sendUnicodeCharacter(0xE9)", {0, 0xE9, 0x4}},
    {"tolv_sendUnicodeCharacter(0xE9, 1)", {0, 0xE9, 0x6}},
    {"tolv_sendUnicodeCharacter(0x1F600)", {0, 0xF600, 0x4}},
    {"tolv_sendUnicodeCharacter('0x3042')", {0, 0x3042, 0x4}},
};

using InjectionTest = ScriptTest;

TEST_F(InjectionTest, EachCallSendsOneInputWithTheFlagRaised) {
  for (const InjectionCase& c : injectionCases) {
    SCOPED_TRACE(c.call);
    doubleSentKeys.clear();
    EXPECT_EQ("0", run(std::string("return select('#', ") + c.call + ")"));
    ASSERT_EQ(1u, doubleSentKeys.size());
    EXPECT_EQ(c.sent.wVk, doubleSentKeys[0].input.wVk);
    EXPECT_EQ(c.sent.wScan, doubleSentKeys[0].input.wScan);
    EXPECT_EQ(c.sent.dwFlags, doubleSentKeys[0].input.dwFlags);
    EXPECT_EQ(ownInjectionMarker, doubleSentKeys[0].extraInfo);
    EXPECT_TRUE(doubleSentKeys[0].sendingInputRaised);
    EXPECT_FALSE(sendingInput.load());
  }
}

// A scan code's wVk: the system's mapping (the double's 0x100 | scan) for a
// plain key, our table for an extended one, the digit for the numpad block
// while NumLock is on. Windows ignores it; Wine delivers the key by it.
TEST_F(InjectionTest, ScanCodesCarryTheirVirtualKey) {
  struct VkCase {
    const char* call;
    bool numLock;
    uint16_t wVk;
  };
  const VkCase cases[] = {
      {"tolv_sendScanCode(0x1E)", false, 0x11E},  {"tolv_sendScanCode(0x1E)", true, 0x11E},
      {"tolv_sendScanCode(0xE038)", false, 0xA5}, {"tolv_sendScanCode(0xE01C)", false, 0x0D},
      {"tolv_sendScanCode(0xE035)", false, 0x6F}, {"tolv_sendScanCode(0xE048)", true, 0x26},
      {"tolv_sendScanCode(0xE053)", false, 0x2E}, {"tolv_sendScanCode(0xE05B)", false, 0x5B},
      {"tolv_sendScanCode(0xE05D)", false, 0x5D}, {"tolv_sendScanCode(0xE045)", false, 0x90},
      {"tolv_sendScanCode(0xE030)", false, 0xAF}, {"tolv_sendScanCode(0xE07F)", false, 0},
      {"tolv_sendScanCode(0x48)", true, 0x68},    {"tolv_sendScanCode(0x48)", false, 0x148},
      {"tolv_sendScanCode(0x52)", true, 0x60},    {"tolv_sendScanCode(0x53)", true, 0x6E},
      {"tolv_sendScanCode(0x4A)", true, 0x14A},   {"tolv_sendScanCode(0x4E)", true, 0x14E},
  };
  for (const VkCase& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.numLock ? " with NumLock" : ""));
    doubleSentKeys.clear();
    doubleNumLockOn = c.numLock;
    run(c.call);
    ASSERT_EQ(1u, doubleSentKeys.size());
    EXPECT_EQ(c.wVk, doubleSentKeys[0].input.wVk);
  }
}

// The scan code the hook records can be sent back unchanged.
TEST(KeyInputEncoding, HookScanCodesRoundTrip) {
  for (int64_t scan = 0; scan < 0x100; ++scan) {
    for (int64_t extended : {0, 0xE000}) {
      const KeyInput in = encodeKeyInput(KeyInputKind::scanCode, scan | extended, false);
      EXPECT_EQ(scan, in.wScan);
      EXPECT_EQ(extended ? 0x9u : 0x8u, in.dwFlags);
    }
  }
}

struct ImeCase {
  const char* call;
  intptr_t answer;
  const char* results;
  uint32_t request;
  intptr_t lParam;
  bool answers = true;  // an IME window answers
};

using ImeTest = ScriptTest;

TEST_F(ImeTest, RequestsAndResults) {
  const ImeCase cases[] = {
      {"tolv_isImeEnabled()", 1, "true", 5, 0},
      {"tolv_isImeEnabled()", 0, "false", 5, 0},
      {"tolv_isImeEnabled(1, 2)", 0x80000000, "true", 5, 0},
      {"tolv_isImeEnabled()", intptr_t{1} << 32, "false", 5, 0},  // low 32 bits only
      {"tolv_enableIme()", 1, "", 6, 1},
      {"tolv_enableIme(0)", 0, "", 6, 1},
      {"tolv_disableIme()", 1, "", 6, 0},
      {"tolv_disableIme(true)", 0, "", 6, 0},
      // The conversion mode: the low 32 bits, unsigned; nil with no answer.
      {"tolv_getImeConversionMode()", 0x19, "25", 1, 0},
      {"tolv_getImeConversionMode(0x1B)", 0, "0", 1, 0},
      {"tolv_getImeConversionMode()", 0xFFFFFFFF, "4294967295", 1, 0},
      {"tolv_getImeConversionMode()", -1, "4294967295", 1, 0},
      {"tolv_getImeConversionMode()", (intptr_t{1} << 32) | 0x1B, "27", 1, 0},
      {"tolv_getImeConversionMode()", 0x19, "nil", 1, 0, false},
      {"select('#', tolv_getImeConversionMode())", 0, "1", 1, 0, false},
      {"tolv_setImeConversionMode(0x1B)", 0, "", 2, 0x1B},
      {"tolv_setImeConversionMode(0x1B)", 0, "", 2, 0x1B, false},
      {"select('#', tolv_setImeConversionMode(0x19))", 0, "0", 2, 0x19},
      {"tolv_setImeConversionMode(25.9)", 0, "", 2, 25},
      {"tolv_setImeConversionMode('16')", 0, "", 2, 16},
      {"tolv_setImeConversionMode(2^32 + 0x19)", 0, "", 2, 0x19},
      {"tolv_setImeConversionMode(-1)", 0, "", 2, 0xFFFFFFFF},
      {"tolv_setImeConversionMode()", 0, "", 2, 0},
      {"tolv_setImeConversionMode(math.huge)", 0, "", 2, 0},
  };
  for (const ImeCase& c : cases) {
    SCOPED_TRACE(c.call);
    doubleImeRequests.clear();
    doubleImeAnswer = c.answer;
    doubleImeAnswers = c.answers;
    EXPECT_EQ(c.results, run(std::string("return ") + c.call));
    ASSERT_EQ(1u, doubleImeRequests.size());
    EXPECT_EQ(c.request, doubleImeRequests[0].request);
    EXPECT_EQ(c.lParam, doubleImeRequests[0].lParam);
  }
}

}  // namespace
