// The keyboard hook against the real system: the program's hook installed on a thread
// that pumps messages, fed by SendInput from another thread and by xdotool
// (XTEST, which Wine takes as a physical keyboard); what it records, what it
// withholds, and how installing and removing it behave.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "capture/keyevent.h"
#include "capture/own_injection.h"
#include "tests/win/desktop.h"
#include "tests/win/desktop_suite.h"

namespace {

struct Key {
  WORD vk;
  WORD scan;
  DWORD flags;  // KEYEVENTF_*
};

struct Recorded {
  int64_t vkCode;
  int64_t scanCode;
  int32_t keyUp;
  WPARAM message;  // as the hooks received it
};

struct EdgeCase {
  const char* label;
  const char* held;       // a key the program itself holds down meanwhile (vk)
  WPARAM heldAtWindow;    // that key's code in the window's messages
  const char* xdotool;    // the keys typed through XTEST
  std::vector<Key> sent;  // the same keys through SendInput
  std::vector<Recorded> recorded;
  std::vector<Recorded> recordedFromXtest = {};  // where Wine differs; empty: as recorded
};

// The hook's edge cases. Wine differs for XTEST's right Ctrl: a left Ctrl
// event (0xA2, 0x1D) comes before each right Ctrl event. F4 comes as WM_SYSKEYDOWN only while the system holds Alt
// down: an Alt that the hook withheld is not down, so the script's own Alt (sent on, as a script does) holds it.
const EdgeCase edgeCases[] = {
    {"A pressed and released",
     nullptr,
     0,
     "key a",
     {{'A', 0x1E, 0}, {'A', 0x1E, KEYEVENTF_KEYUP}},
     {{0x41, 0x1E, 0, WM_KEYDOWN}, {0x41, 0x1E, 1, WM_KEYUP}}},
    {"right Ctrl",
     nullptr,
     0,
     "key Control_R",
     {{VK_RCONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY}, {VK_RCONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP}},
     {{0xA3, 0xE01D, 0, WM_KEYDOWN}, {0xA3, 0xE01D, 1, WM_KEYUP}},
     {{0xA2, 0x1D, 0, WM_KEYDOWN},
      {0xA3, 0xE01D, 0, WM_KEYDOWN},
      {0xA2, 0x1D, 1, WM_KEYUP},
      {0xA3, 0xE01D, 1, WM_KEYUP}}},
    {"left Ctrl",
     nullptr,
     0,
     "key Control_L",
     {{VK_LCONTROL, 0x1D, 0}, {VK_LCONTROL, 0x1D, KEYEVENTF_KEYUP}},
     {{0xA2, 0x1D, 0, WM_KEYDOWN}, {0xA2, 0x1D, 1, WM_KEYUP}}},
    {"F4 with Alt held",
     "0xA4",
     VK_MENU,
     "key F4",
     {{VK_F4, 0x3E, 0}, {VK_F4, 0x3E, KEYEVENTF_KEYUP}},
     {{0x73, 0x3E, 0, WM_SYSKEYDOWN}, {0x73, 0x3E, 1, WM_SYSKEYUP}}},
    {"Alt, withheld, holds nothing",
     nullptr,
     0,
     "keydown Alt_L key F4 keyup Alt_L",
     {{VK_LMENU, 0x38, 0}, {VK_F4, 0x3E, 0}, {VK_F4, 0x3E, KEYEVENTF_KEYUP}, {VK_LMENU, 0x38, KEYEVENTF_KEYUP}},
     {{0xA4, 0x38, 0, WM_SYSKEYDOWN},
      {0x73, 0x3E, 0, WM_KEYDOWN},
      {0x73, 0x3E, 1, WM_KEYUP},
      {0xA4, 0x38, 1, WM_KEYUP}}},
};

class HookTest : public DesktopSuite {
 protected:
  void install() {
    desk.run(installTestHook);
    ASSERT_NE(nullptr, keyboardHook);
  }
  static void sendFromAnotherThread(const std::vector<Key>& keys) {
    std::thread([&keys] {
      for (const Key& k : keys) sendKey(k.vk, k.scan, k.flags);
    }).join();
  }
  // The keys reach the window unrecorded.
  void expectUncaptured() {
    desk.clear();
    ASSERT_EQ(0, xdotool("key a"));
    sendFromAnotherThread({{'C', 0x2E, 0}, {'C', 0x2E, KEYEVENTF_KEYUP}});
    EXPECT_TRUE(pumpUntil([&] { return desk.receivedKeys().size() >= 4; }));
    settle();
    const std::vector<WindowKey> keys = desk.receivedKeys();
    ASSERT_EQ(4u, keys.size()) << describe(keys);
    EXPECT_EQ('A', keys[0].wParam);
    EXPECT_EQ('C', keys[3].wParam);
    EXPECT_TRUE(drainedEvents().empty()) << describe(drainedEvents());
  }
};

// The KeyEvent fields of each edge case, from either source; no application
// receives any of the events; the time comes from tolv_getTime's clock.
TEST_F(HookTest, RecordsAndWithholdsTheEdgeCasesFromBothSources) {
  install();
  desk.installObserver();  // after the program's hook: sees the messages
  for (const EdgeCase& c : edgeCases) {
    for (const bool fromXtest : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (fromXtest ? ", typed through XTEST" : ", sent by SendInput"));
      const std::vector<Recorded>& recorded =
          fromXtest && !c.recordedFromXtest.empty() ? c.recordedFromXtest : c.recorded;
      desk.clear();
      resetKeyQueue();
      const uint32_t before = static_cast<uint32_t>(std::stoll(script.run("return tolv_getTime()")));
      if (c.held) script.run(std::string("tolv_sendVkCode(") + c.held + ")");
      if (fromXtest) {
        ASSERT_EQ(0, xdotool(c.xdotool)) << "xdotool failed";
      } else {
        sendFromAnotherThread(c.sent);
      }
      EXPECT_TRUE(pumpUntil([&] { return desk.hooked().size() >= recorded.size(); }));
      settle();
      if (c.held) {
        script.run(std::string("tolv_sendVkCode(") + c.held + ", true)");
        EXPECT_TRUE(pumpUntil([&] {  // before the next case begins
          for (const WindowKey& k : desk.receivedKeys())
            if (k.wParam == c.heldAtWindow && k.up()) return true;
          return false;
        }));
      }
      const uint32_t after = static_cast<uint32_t>(std::stoll(script.run("return tolv_getTime()")));

      const std::vector<KeyEvent> events = drainedEvents();
      std::vector<HookedKey> hooked;  // the held key aside
      for (const HookedKey& h : desk.hooked())
        if (h.extraInfo != ownInjectionMarker) hooked.push_back(h);

      EXPECT_EQ(recorded.size(), events.size()) << describe(events);
      EXPECT_EQ(recorded.size(), hooked.size()) << describe(hooked);
      for (size_t i = 0; i < recorded.size() && i < events.size() && i < hooked.size(); ++i) {
        const Recorded& want = recorded[i];
        EXPECT_EQ(want.vkCode, events[i].vkCode) << describe(events[i]);
        EXPECT_EQ(want.scanCode, events[i].scanCode) << describe(events[i]);
        EXPECT_EQ(want.keyUp, events[i].keyUp) << describe(events[i]);
        EXPECT_EQ(want.message, hooked[i].message) << describe(hooked[i]);
        EXPECT_EQ(!fromXtest, hooked[i].injected()) << describe(hooked[i]);
        // Same clock: the age of the event, modulo 2^32, is within the test's span.
        const uint32_t age = after - static_cast<uint32_t>(events[i].time);
        EXPECT_LE(age, after - before) << describe(events[i]) << " between " << before << " and " << after;
      }
      // No application receives any of them: the window has only what the
      // program itself sent.
      std::vector<WindowKey> arrived;
      for (const WindowKey& k : desk.received())
        if (!(c.held && k.wParam == c.heldAtWindow)) arrived.push_back(k);
      EXPECT_TRUE(arrived.empty()) << describe(arrived);
    }
  }
}

// The procedure itself, called directly: a negative nCode goes to
// CallNextHookEx (0 here, outside a hook chain) and records nothing.
TEST_F(HookTest, ProcedureRecordsOnlyWhatItWithholds) {
  struct ProcedureCase {
    const char* label;
    int nCode;
    bool sending;
    DWORD flags;
    ULONG_PTR extraInfo;
    LRESULT result;
    WPARAM message = WM_KEYDOWN;
  };
  // The main thread's releases pass at any time; Wine reports a Unicode
  // release without LLKHF_UP, so the message counts too.
  const ProcedureCase cases[] = {
      {"negative nCode", -1, false, 0, 0, 0},
      {"negative nCode while sending, our own", -5, true, LLKHF_INJECTED, ownInjectionMarker, 0},
      {"HC_ACTION", HC_ACTION, false, 0, 0, 1},
      {"any other nCode that is not negative", 7, false, 0, 0, 1},
      {"our own while sending", HC_ACTION, true, LLKHF_INJECTED, ownInjectionMarker, 0},
      {"our own after sending", HC_ACTION, false, LLKHF_INJECTED, ownInjectionMarker, 1},
      {"another's while sending", HC_ACTION, true, LLKHF_INJECTED, 0, 1},
      {"physical with the marker while sending", HC_ACTION, true, 0, ownInjectionMarker, 1},
      {"the main thread's release", HC_ACTION, false, LLKHF_INJECTED | LLKHF_UP, ownReleaseMarker, 0, WM_KEYUP},
      {"the main thread's release without LLKHF_UP", HC_ACTION, false, LLKHF_INJECTED, ownReleaseMarker, 0,
       WM_KEYUP},
      {"a press with the release marker", HC_ACTION, false, LLKHF_INJECTED, ownReleaseMarker, 1},
  };
  for (const ProcedureCase& c : cases) {
    SCOPED_TRACE(c.label);
    resetKeyQueue();
    KBDLLHOOKSTRUCT key = {0x41, 0x1E, c.flags, 0, c.extraInfo};
    sendingInput.store(c.sending);
    const LRESULT result = keyboardHookProc(c.nCode, c.message, reinterpret_cast<LPARAM>(&key));
    sendingInput.store(false);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.result == 1 ? 1u : 0u, drainedEvents().size());
  }
  // The hook last withheld A's press: its release leaves no key held for the
  // next installation to release.
  KBDLLHOOKSTRUCT release = {0x41, 0x1E, LLKHF_UP, 0, 0};
  keyboardHookProc(HC_ACTION, WM_KEYUP, reinterpret_cast<LPARAM>(&release));
  resetKeyQueue();
}

// A second installation installs nothing: one removal frees the keys.
TEST_F(HookTest, InstallingTwiceInstallsOneHook) {
  install();
  const HHOOK first = keyboardHook;
  desk.run(installTestHook);
  EXPECT_EQ(first, keyboardHook);
  EXPECT_TRUE(conversionActive);
  desk.run(removeKeyboardHook);
  EXPECT_EQ(nullptr, keyboardHook);
  EXPECT_FALSE(conversionActive);
  expectUncaptured();
}

TEST_F(HookTest, RemovingWithNoHookOnlyClearsTheFlag) {
  desk.installObserver();
  ASSERT_EQ(nullptr, keyboardHook);
  desk.run([] {
    conversionActive = true;  // as after a failed installation
    removeKeyboardHook();
  });
  EXPECT_EQ(nullptr, keyboardHook);
  EXPECT_FALSE(conversionActive);
  expectUncaptured();
  EXPECT_EQ(4u, desk.hooked().size());  // the observer still runs
}

// Paused, keys reach the window unrecorded; resumed, they are captured again.
TEST_F(HookTest, WhileRemovedKeysReachTheWindowUnrecorded) {
  install();
  desk.run(removeKeyboardHook);
  EXPECT_FALSE(conversionActive);
  expectUncaptured();

  install();
  EXPECT_TRUE(conversionActive);
  desk.clear();
  ASSERT_EQ(0, xdotool("key a"));
  EXPECT_TRUE(pumpUntil([&] { return drainedEvents().size() >= 2; }));
  settle();
  EXPECT_EQ(2u, drainedEvents().size()) << describe(drainedEvents());
  EXPECT_TRUE(desk.received().empty()) << describe(desk.received());
}

}  // namespace
