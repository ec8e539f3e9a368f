// The hook passes only the program's own marked injections, under a flood:
// another program types about 500 keys a second through a script that turns
// A into B, while the script injects its keys. In one process as the program has it: the program's hook
// on a thread that pumps messages, the real script thread running main.lua,
// and the flood from a helper process. No key escapes the script, and the
// window receives every key once, in order.

#include <gtest/gtest.h>

#include "capture/hook.h"
#include "capture/keyevent.h"
#include "capture/own_injection.h"
#include "script/script_thread.h"
#include "tests/win/desktop.h"
#include "tests/win/sender.h"

namespace {

constexpr unsigned floodCount = 1000;   // keys, two events each
constexpr unsigned floodIntervalUs = 1000;  // one event a millisecond: 500 keys a second
constexpr WPARAM readyKey = 0x88;       // the script's chunk has run
constexpr WORD parkKey = 0x87;          // F24: the script parks for good
constexpr WPARAM parkedKey = 0x89;      // the script has parked

// Sends A's events on as B's, every other key by its virtual-key code. No
// sleep: the script keeps up with the flood. On F24 it parks its thread in an
// endless sleep, so that nothing of it runs while the process ends.
const char floodScript[] = R"(
tolv_sendVkCode(0x88) tolv_sendVkCode(0x88, true)
function main()
  while tolv_inputArray_size() > 0 do
    local vk, scan, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vk == 0x87 then
      tolv_sendVkCode(0x89) tolv_sendVkCode(0x89, true)
      tolv_sleep(0xFFFFFFFF)
    end
    if vk == 0x41 then vk = 0x42 end
    tolv_sendVkCode(vk, up)
  end
end
)";

bool hasKey(const DesktopThread& desk, WPARAM vk) {
  for (const WindowKey& k : desk.receivedKeys())
    if (k.wParam == vk && k.up()) return true;
  return false;
}

TEST(FloodTest, NoKeyEscapesTheScriptAndEveryKeyArrivesOnceInOrder) {
  const std::wstring folder = freshFolder(L"tolvane-flood");
  writeFile(folder + L"\\main.lua", floodScript);

  DesktopThread desk;
  desk.focus();
  ASSERT_EQ(desk.window(), GetForegroundWindow());
  desk.installObserver();  // before the program's hook: sees only what it lets pass
  desk.run(installTestHook);
  ASSERT_NE(nullptr, keyboardHook);

  // The real script thread reads main.lua from the current folder.
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(folder.c_str());
  HANDLE script = CreateThread(NULL, 0, scriptThread, NULL, 0, NULL);
  ASSERT_NE(nullptr, script);
  const bool ready = waitUntil([&] { return hasKey(desk, readyKey); }, 10000);
  SetCurrentDirectoryW(previous);
  ASSERT_TRUE(ready) << "the script did not start";
  desk.clear();

  {
    ChildProcess sender(L"\"" + exeFolder() + L"tolvane_test_sender.exe\" flood " + std::to_wstring(floodCount) +
                        L" " + std::to_wstring(floodIntervalUs));
    ASSERT_TRUE(sender.started());
    ASSERT_TRUE(sender.wait(60000));
    EXPECT_EQ(0u, sender.exitCode()) << "SendInput refused events";
  }
  const size_t events = 2 * floodCount;
  waitUntil([&] { return desk.receivedKeys().size() >= events; }, 10000);
  settle(300);

  // Every key once, in order, as the script sent it.
  std::vector<std::pair<WPARAM, bool>> expected, arrived;
  for (uint16_t vk : floodKeys(floodCount)) {
    const WPARAM sent = vk == 'A' ? 'B' : vk;
    expected.push_back({sent, false});
    expected.push_back({sent, true});
  }
  for (const WindowKey& k : desk.receivedKeys()) arrived.push_back({k.wParam, k.up()});
  size_t same = 0;
  while (same < expected.size() && same < arrived.size() && expected[same] == arrived[same]) ++same;
  EXPECT_EQ(expected.size(), arrived.size());
  EXPECT_EQ(expected.size(), same) << "first difference at event " << same;
  size_t unmapped = 0;
  for (const auto& k : arrived) unmapped += k.first == 'A';
  EXPECT_EQ(0u, unmapped) << "A events reached the window unremapped";

  // Nothing passed the program's hook but its own injections.
  size_t escaped = 0;
  for (const HookedKey& h : desk.hooked())
    if (!h.injected() || h.extraInfo != ownInjectionMarker) ++escaped;
  EXPECT_EQ(0u, escaped) << "events passed the hook that the script did not send";
  EXPECT_EQ(expected.size(), desk.hooked().size());

  // Park the script thread, then take the hook away.
  sendKey(parkKey, 0, 0);
  sendKey(parkKey, 0, KEYEVENTF_KEYUP);
  EXPECT_TRUE(waitUntil([&] { return hasKey(desk, parkedKey); }, 5000)) << "the script did not park";
  CloseHandle(script);
  desk.run(removeKeyboardHook);
  desk.removeObserver();
}

}  // namespace
