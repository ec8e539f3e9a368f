// Key injection against the real system: what each of the three script functions
// emits, as a low-level hook of the test's own sees it and as a window
// receives it; and, with the program's hook installed, which injections pass
// (the program's own) and which are recorded and withheld (everyone else's).

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "capture/keyevent.h"
#include "capture/own_injection.h"
#include "tests/win/desktop.h"
#include "tests/win/desktop_suite.h"

namespace {

constexpr DWORD anyScan = 0xFFFFFFFF;  // not looked at

// One key event as a hook sees it: the message tells a release (Wine leaves
// LLKHF_UP out of a KEYEVENTF_UNICODE release's flags; the message is right).
struct Emitted {
  WPARAM message;
  DWORD vkCode;  // for a scan code: the key's code on Windows; Wine gives 0
  DWORD scanCode;
  bool extended;
};

// One message as the window receives it.
struct Arrived {
  UINT message;
  WPARAM wParam;  // for a scan code key: as above, Wine gives 0
  UINT scanCode;  // the 8 bits of lParam; anyScan: not looked at
  bool extended;
};

struct InjectionCase {
  const char* call;
  bool byScanCode;  // Wine hands such a key on with virtual-key code 0
  Emitted emitted;
  std::vector<Arrived> arrived;
};

// In press and release pairs, so that no key stays down.
const InjectionCase injectionCases[] = {
    {"tolv_sendVkCode(0x41)",
     false,
     {WM_KEYDOWN, 0x41, 0, false},
     {{WM_KEYDOWN, 0x41, anyScan, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendVkCode(0x41, true)", false, {WM_KEYUP, 0x41, 0, false}, {{WM_KEYUP, 0x41, anyScan, false}}},
    {"tolv_sendVkCode(65.9)",
     false,
     {WM_KEYDOWN, 0x41, 0, false},
     {{WM_KEYDOWN, 0x41, anyScan, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendVkCode('65', 0)", false, {WM_KEYUP, 0x41, 0, false}, {{WM_KEYUP, 0x41, anyScan, false}}},
    // wVk is the code's low 16 bits: hooks see 0x141; windows get the low 8 bits.
    {"tolv_sendVkCode(0x141, nil, true)",
     false,
     {WM_KEYDOWN, 0x141, 0, false},
     {{WM_KEYDOWN, 0x41, anyScan, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendVkCode(0x141, 'up')", false, {WM_KEYUP, 0x141, 0, false}, {{WM_KEYUP, 0x41, anyScan, false}}},
    {"tolv_sendScanCode(0x1E)", true, {WM_KEYDOWN, 0x41, 0x1E, false}, {{WM_KEYDOWN, 0x41, 0x1E, false}}},
    {"tolv_sendScanCode(0x1E, true)", true, {WM_KEYUP, 0x41, 0x1E, false}, {{WM_KEYUP, 0x41, 0x1E, false}}},
    // The hook's value for the right Ctrl key: scan code 0x1D, extended.
    {"tolv_sendScanCode(0xE01D)", true, {WM_KEYDOWN, 0xA3, 0x1D, true}, {{WM_KEYDOWN, 0x11, 0x1D, true}}},
    {"tolv_sendScanCode(0xE01D, true)", true, {WM_KEYUP, 0xA3, 0x1D, true}, {{WM_KEYUP, 0x11, 0x1D, true}}},
    // Bits 8 to 12 have no effect: the left Ctrl key.
    {"tolv_sendScanCode(0x11D)", true, {WM_KEYDOWN, 0xA2, 0x1D, false}, {{WM_KEYDOWN, 0x11, 0x1D, false}}},
    {"tolv_sendScanCode(0x1F1D, 1)", true, {WM_KEYUP, 0xA2, 0x1D, false}, {{WM_KEYUP, 0x11, 0x1D, false}}},
    {"tolv_sendUnicodeCharacter(0xE9)",
     false,
     {WM_KEYDOWN, VK_PACKET, 0xE9, false},
     {{WM_KEYDOWN, VK_PACKET, 0xE9, false}, {WM_CHAR, 0xE9, anyScan, false}}},
    {"tolv_sendUnicodeCharacter(0xE9, true)",
     false,
     {WM_KEYUP, VK_PACKET, 0xE9, false},
     {{WM_KEYUP, VK_PACKET, 0xE9, false}}},
    // Above 0xFFFF: the low 16 bits.
    {"tolv_sendUnicodeCharacter(0x1F600)",
     false,
     {WM_KEYDOWN, VK_PACKET, 0xF600, false},
     {{WM_KEYDOWN, VK_PACKET, anyScan, false}, {WM_CHAR, 0xF600, anyScan, false}}},
    {"tolv_sendUnicodeCharacter(0x1F600, true)",
     false,
     {WM_KEYUP, VK_PACKET, 0xF600, false},
     {{WM_KEYUP, VK_PACKET, anyScan, false}}},
};

class InjectionTest : public DesktopSuite {
 protected:

  // Makes the call as the script would, on this thread in the script
  // thread's place, and checks what a hook saw and the window received.
  void checkCase(const InjectionCase& c) {
    SCOPED_TRACE(c.call);
    desk.clear();
    EXPECT_EQ("0", script.run(std::string("return select('#', ") + c.call + ")"));  // no results
    EXPECT_FALSE(sendingInput.load());
    // SendInput returns after the hooks ran: the observer has seen it already.
    const std::vector<HookedKey> hooked = desk.hooked();
    ASSERT_EQ(1u, hooked.size()) << describe(hooked);
    const HookedKey& h = hooked[0];
    EXPECT_EQ(c.emitted.message, h.message) << describe(h);
    if (c.byScanCode) {
      EXPECT_TRUE(h.vkCode == c.emitted.vkCode || h.vkCode == 0) << describe(h);
    } else {
      EXPECT_EQ(c.emitted.vkCode, h.vkCode) << describe(h);
    }
    EXPECT_EQ(c.emitted.scanCode, h.scanCode) << describe(h);
    EXPECT_EQ(c.emitted.extended, h.extended()) << describe(h);
    EXPECT_TRUE(h.injected()) << describe(h);
    // Wine leaves LLKHF_UP out of a KEYEVENTF_UNICODE release's flags.
    const bool release = c.emitted.message == WM_KEYUP;
    if (!(release && c.emitted.vkCode == VK_PACKET)) {
      EXPECT_EQ(release, h.up()) << describe(h);
    }
    EXPECT_EQ(ownInjectionMarker, h.extraInfo) << describe(h);

    // A key sent by scan code gets no WM_CHAR under Wine (virtual-key code
    // 0); on Windows it would: its characters are not looked at.
    const auto arrivedNow = [&] { return c.byScanCode ? desk.receivedKeys() : desk.received(); };
    const size_t expected = c.arrived.size();
    EXPECT_TRUE(waitUntil([&] { return arrivedNow().size() >= expected; }));
    settle(50);  // nothing more comes
    const std::vector<WindowKey> arrived = arrivedNow();
    ASSERT_EQ(expected, arrived.size()) << describe(arrived);
    for (size_t i = 0; i < expected; ++i) {
      const Arrived& want = c.arrived[i];
      const WindowKey& got = arrived[i];
      EXPECT_EQ(want.message, got.message) << describe(got);
      if (c.byScanCode && got.isKey()) {
        EXPECT_TRUE(got.wParam == want.wParam || got.wParam == 0) << describe(got);
      } else {
        EXPECT_EQ(want.wParam, got.wParam) << describe(got);
      }
      if (want.scanCode != anyScan) {
        EXPECT_EQ(want.scanCode, got.scanCode()) << describe(got);
      }
      if (got.isKey()) {
        EXPECT_EQ(want.extended, got.extended()) << describe(got);
      }
    }
  }
};

TEST_F(InjectionTest, EachCallEmitsOneEventAsThePartsTableGivesIt) {
  desk.installObserver();
  for (const InjectionCase& c : injectionCases) checkCase(c);
  EXPECT_TRUE(drainedEvents().empty());
}

// The program's hook lets its own injections pass: the window receives them
// as without the hook, and none comes back into the key event queue.
TEST_F(InjectionTest, WithTheProgramsHookOwnInjectionsPassUnrecorded) {
  desk.run(installTestHook);
  ASSERT_NE(nullptr, keyboardHook);
  desk.installObserver();  // after the program's hook: runs first, sees all
  for (const InjectionCase& c : injectionCases) checkCase(c);
  EXPECT_TRUE(drainedEvents().empty()) << describe(drainedEvents());
}

// Every other injection is recorded and withheld, also one that reaches the
// hook while the script thread is inside SendInput (sendingInput raised),
// and one that carries the marker while the flag is lowered.
struct OtherSender {
  const char* label;
  bool flagRaised;             // sendingInput raised meanwhile, as by the script thread
  std::function<void()> send;  // sends C down, then C up
};

void sendCFromAnotherThread(ULONG_PTR extraInfo) {
  std::thread([extraInfo] {
    sendKey('C', 0, 0, extraInfo);
    sendKey('C', 0, KEYEVENTF_KEYUP, extraInfo);
  }).join();
}

void sendCFromAnotherProcess() {
  ChildProcess sender(L"\"" + exeFolder() + L"tolvane_test_sender.exe\" keys 43:0:0 43:0:2");
  ASSERT_TRUE(sender.started());
  ASSERT_TRUE(sender.wait(10000));
  EXPECT_EQ(0u, sender.exitCode());
}

TEST_F(InjectionTest, WithTheProgramsHookOtherInjectionsAreRecordedAndWithheld) {
  const OtherSender senders[] = {
      {"another thread", false, [] { sendCFromAnotherThread(0); }},
      {"another thread while sending", true, [] { sendCFromAnotherThread(0); }},
      {"another thread, other extra info, while sending", true, [] { sendCFromAnotherThread(0x1234); }},
      {"another thread with the marker, not sending", false,
       [] { sendCFromAnotherThread(ownInjectionMarker); }},
      {"this thread without the marker while sending", true,
       [] {
         sendKey('C', 0, 0);
         sendKey('C', 0, KEYEVENTF_KEYUP);
       }},
      {"another process", false, sendCFromAnotherProcess},
      {"another process while sending", true, sendCFromAnotherProcess},
  };
  desk.run(installTestHook);
  ASSERT_NE(nullptr, keyboardHook);
  for (const OtherSender& s : senders) {
    SCOPED_TRACE(s.label);
    desk.clear();
    resetKeyQueue();
    if (s.flagRaised) sendingInput.store(true);
    s.send();
    sendingInput.store(false);
    settle();
    EXPECT_TRUE(desk.received().empty()) << describe(desk.received());
    const std::vector<KeyEvent> events = drainedEvents();
    EXPECT_EQ(2u, events.size()) << describe(events);
    if (events.size() != 2) continue;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ('C', events[i].vkCode);
      EXPECT_EQ(0, events[i].scanCode);
      EXPECT_EQ(i, events[i].keyUp);
    }
  }
}

}  // namespace
