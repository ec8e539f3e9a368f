// Key injection against the real system: what each of the three sending
// script functions emits, as a low-level hook of the test's own sees it and as a window
// receives it; and, with the program's hook installed, which injections pass
// (the program's own) and which are recorded and withheld (everyone else's).

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "capture/keyevent.h"
#include "capture/own_injection.h"
#include "tests/support/build_files.h"
#include "tests/support/process.h"
#include "tests/win/desktop.h"
#include "tests/win/desktop_suite.h"

namespace {

constexpr DWORD anyScan = 0xFFFFFFFF;  // not looked at
constexpr DWORD up = LLKHF_UP;
constexpr DWORD extended = LLKHF_EXTENDED;

// One key event as a hook sees it.
struct Emitted {
  WPARAM message;
  DWORD vkCode;
  DWORD scanCode;
  DWORD flags;  // of LLKHF_UP and LLKHF_EXTENDED
};

// One message as the window receives it.
struct Arrived {
  UINT message;
  WPARAM wParam;
  UINT scanCode;  // the 8 bits of lParam; anyScan: not looked at
  bool extended;
};

struct InjectionCase {
  const char* call;
  Emitted emitted;
  std::vector<Arrived> arrived;  // key messages and WM_CHAR
};

// What the system makes of each kind of input, in press and release pairs so
// that no key stays down. How the calls read their arguments is the core's
// tests' matter. A key sent by scan code comes with the virtual key it stands
// for, by which Wine delivers it. Wine differs from Windows, as the table
// has it: a KEYEVENTF_UNICODE release reaches the hooks without LLKHF_UP
// (its message tells the release).
const InjectionCase injectionCases[] = {
    {"tolv_sendVkCode(0x41)",
     {WM_KEYDOWN, 0x41, 0, 0},
     {{WM_KEYDOWN, 0x41, anyScan, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendVkCode(0x41, true)", {WM_KEYUP, 0x41, 0, up}, {{WM_KEYUP, 0x41, anyScan, false}}},
    // A code above 0xFF: the hooks see its 16 bits, windows get the low 8.
    {"tolv_sendVkCode(0x141)",
     {WM_KEYDOWN, 0x141, 0, 0},
     {{WM_KEYDOWN, 0x41, anyScan, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendVkCode(0x141, true)", {WM_KEYUP, 0x141, 0, up}, {{WM_KEYUP, 0x41, anyScan, false}}},
    {"tolv_sendScanCode(0x1E)",
     {WM_KEYDOWN, 0x41, 0x1E, 0},
     {{WM_KEYDOWN, 0x41, 0x1E, false}, {WM_CHAR, 'a', anyScan, false}}},
    {"tolv_sendScanCode(0x1E, true)", {WM_KEYUP, 0x41, 0x1E, up}, {{WM_KEYUP, 0x41, 0x1E, false}}},
    // The right Ctrl key, as the hook records it: scan code 0x1D, extended.
    {"tolv_sendScanCode(0xE01D)", {WM_KEYDOWN, 0xA3, 0x1D, extended}, {{WM_KEYDOWN, 0x11, 0x1D, true}}},
    {"tolv_sendScanCode(0xE01D, true)", {WM_KEYUP, 0xA3, 0x1D, extended | up}, {{WM_KEYUP, 0x11, 0x1D, true}}},
    // The left Ctrl key: the same scan code, not extended.
    {"tolv_sendScanCode(0x1D)", {WM_KEYDOWN, 0xA2, 0x1D, 0}, {{WM_KEYDOWN, 0x11, 0x1D, false}}},
    {"tolv_sendScanCode(0x1D, true)", {WM_KEYUP, 0xA2, 0x1D, up}, {{WM_KEYUP, 0x11, 0x1D, false}}},
    {"tolv_sendUnicodeCharacter(0xE9)",
     {WM_KEYDOWN, VK_PACKET, 0xE9, 0},
     {{WM_KEYDOWN, VK_PACKET, 0xE9, false}, {WM_CHAR, 0xE9, anyScan, false}}},
    {"tolv_sendUnicodeCharacter(0xE9, true)",
     {WM_KEYUP, VK_PACKET, 0xE9, 0},
     {{WM_KEYUP, VK_PACKET, 0xE9, false}}},
    // A code unit above 0xFF: the hooks and WM_CHAR get its 16 bits.
    {"tolv_sendUnicodeCharacter(0x3042)",
     {WM_KEYDOWN, VK_PACKET, 0x3042, 0},
     {{WM_KEYDOWN, VK_PACKET, anyScan, false}, {WM_CHAR, 0x3042, anyScan, false}}},
    {"tolv_sendUnicodeCharacter(0x3042, true)",
     {WM_KEYUP, VK_PACKET, 0x3042, 0},
     {{WM_KEYUP, VK_PACKET, anyScan, false}}},
};

// Another program's C, down then up, from a thread of this process.
void sendCFromAnotherThread(ULONG_PTR extraInfo) {
  std::thread([extraInfo] {
    sendKey('C', 0, 0, extraInfo);
    sendKey('C', 0, KEYEVENTF_KEYUP, extraInfo);
  }).join();
}

class InjectionTest : public DesktopSuite {
 protected:
  // Makes the call as the script would, on this thread in the script
  // thread's place, and checks what a hook saw and the window received.
  void checkCase(const InjectionCase& c) {
    SCOPED_TRACE(c.call);
    desk.clear();
    EXPECT_EQ("", script.run(c.call));  // ran without an error
    EXPECT_FALSE(sendingInput.load());
    // SendInput returns after the hooks ran: the observer has seen it already.
    const std::vector<HookedKey> hooked = desk.hooked();
    ASSERT_EQ(1u, hooked.size()) << describe(hooked);
    const HookedKey& h = hooked[0];
    EXPECT_EQ(c.emitted.message, h.message) << describe(h);
    EXPECT_EQ(c.emitted.vkCode, h.vkCode) << describe(h);
    EXPECT_EQ(c.emitted.scanCode, h.scanCode) << describe(h);
    EXPECT_EQ(c.emitted.flags, h.flags & (up | extended)) << describe(h);
    EXPECT_TRUE(h.injected()) << describe(h);
    EXPECT_EQ(ownInjectionMarker, h.extraInfo) << describe(h);

    const size_t expected = c.arrived.size();
    EXPECT_TRUE(pumpUntil([&] { return desk.received().size() >= expected; }));
    settle(50);  // nothing more comes
    const std::vector<WindowKey> arrived = desk.received();
    ASSERT_EQ(expected, arrived.size()) << describe(arrived);
    for (size_t i = 0; i < expected; ++i) {
      const Arrived& want = c.arrived[i];
      const WindowKey& got = arrived[i];
      EXPECT_EQ(want.message, got.message) << describe(got);
      EXPECT_EQ(want.wParam, got.wParam) << describe(got);
      if (want.scanCode != anyScan) {
        EXPECT_EQ(want.scanCode, got.scanCode()) << describe(got);
      }
      if (got.isKey()) {
        EXPECT_EQ(want.extended, got.extended()) << describe(got);
      }
    }
  }
};

TEST_F(InjectionTest, EachCallEmitsOneEventAsTheTableGivesIt) {
  desk.installObserver();
  for (const InjectionCase& c : injectionCases) checkCase(c);
}

// The program's hook lets its own injections pass: the window receives them
// as without the hook, and none comes back into the key event queue.
TEST_F(InjectionTest, WithTheProgramsHookOwnInjectionsPassUnrecorded) {
  desk.run(installTestHook);
  ASSERT_NE(nullptr, keyboardHook);
  desk.installObserver();  // after the program's hook: runs first, sees all
  for (const InjectionCase& c : injectionCases) checkCase(c);
  EXPECT_TRUE(drainedEvents().empty()) << describe(drainedEvents());
  // The hook recorded all along: another's key is taken.
  sendCFromAnotherThread(0);
  EXPECT_EQ(2u, drainedEvents().size()) << describe(drainedEvents());
}

// Every other injection is recorded and withheld, also one that reaches the
// hook while the script thread is inside SendInput (sendingInput raised),
// and one that carries the marker while the flag is lowered.
struct OtherSender {
  const char* label;
  bool flagRaised;             // sendingInput raised meanwhile, as by the script thread
  std::function<void()> send;  // sends C down, then C up
};

void sendCFromAnotherProcess() {
  PROCESS_INFORMATION sender = startProcess(testSenderPath(), L"keys 43:0:0 43:0:2");
  const bool ended = waitForExit(sender, 10000);
  const DWORD code = exitCode(sender);
  endProcess(sender);
  ASSERT_TRUE(ended);
  EXPECT_EQ(0u, code);
}

TEST_F(InjectionTest, WithTheProgramsHookOtherInjectionsAreRecordedAndWithheld) {
  const OtherSender senders[] = {
      {"another thread", false, [] { sendCFromAnotherThread(0); }},
      {"another thread while sending", true, [] { sendCFromAnotherThread(0); }},
      {"another thread, other extra info, while sending", true, [] { sendCFromAnotherThread(0x1234); }},
      {"another thread with the marker, not sending", false, [] { sendCFromAnotherThread(ownInjectionMarker); }},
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
