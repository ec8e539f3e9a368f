// End to end: tolvane.exe itself under Wine, with a main.lua that sends A's
// events on as B's (by virtual-key code) and every other key by its scan code,
// and logs each event it reads. Keys typed with xdotool into a test window of
// this process arrive remapped, the original A never arrives, and the script
// sees each physical event exactly once.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/win/desktop.h"

namespace {

const char remapScript[] = R"(
local log = assert(io.open("events.log", "w"))
function main()
  while tolv_inputArray_size() > 0 do
    local vk, scan, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    log:write(string.format("%d %d %d\n", vk, scan, up and 1 or 0))
    log:flush()
    if vk == 0x41 then
      tolv_sendVkCode(0x42, up)
    else
      tolv_sendScanCode(scan, up)
    end
  end
  tolv_sleep(1)
end
)";

struct Seen {
  int64_t vkCode, scanCode, keyUp;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> readLog(const std::wstring& path) {
  std::vector<Seen> seen;
  std::istringstream in(readFile(path));
  Seen s;
  while (in >> s.vkCode >> s.scanCode >> s.keyUp) seen.push_back(s);
  return seen;
}

std::string describe(const std::vector<Seen>& seen) {
  std::string out;
  for (const Seen& s : seen)
    out += "\n  " + std::to_string(s.vkCode) + " " + std::to_string(s.scanCode) + (s.keyUp ? " up" : " down");
  return out;
}

// Two key messages of B, down then up: A remapped by the running script.
bool arrivedAsB(const std::vector<WindowKey>& keys) {
  return keys.size() == 2 && keys[0].wParam == 'B' && !keys[0].up() && keys[1].wParam == 'B' && keys[1].up();
}

TEST(TolvaneTest, RemapsTypedKeysAndSeesEachPhysicalEventOnce) {
  const std::wstring folder = freshFolder(L"tolvane-end-to-end");
  writeFile(folder + L"\\main.lua", remapScript);
  const std::wstring logPath = folder + L"\\events.log";

  DesktopThread desk;
  desk.focus();
  ChildProcess tolvane(L"\"" + windowsPath(TOLVANE_EXE) + L"\"", folder);
  ASSERT_TRUE(tolvane.started());

  // The hook is installed once the program's hidden window exists: wait for
  // the window (when this start-up has one), then probe with A until it
  // arrives as B. After the program's start-up no window is in the
  // foreground: the test window takes it back for each probe.
  waitUntil([] { return FindWindowW(L"Tolvane", L"Tolvane") != NULL; }, 5000);
  bool remapping = false;
  for (int probe = 0; probe < 40 && !remapping; ++probe) {
    ASSERT_EQ(STILL_ACTIVE, tolvane.exitCode()) << "tolvane.exe ended";
    desk.focus();
    desk.clear();
    ASSERT_EQ(0, xdotool("key a")) << "xdotool failed";
    waitUntil([&] { return desk.receivedKeys().size() >= 2; }, 1000);
    settle(100);
    remapping = arrivedAsB(desk.receivedKeys());
    if (!remapping) settle(250);
  }
  ASSERT_TRUE(remapping) << "A never arrived as B:" << describe(desk.receivedKeys());

  // What the script has seen so far, the probes included, is left aside.
  ASSERT_TRUE(waitUntil([&] { return readLog(logPath).size() >= 2; }));
  settle(200);
  const size_t before = readLog(logPath).size();

  desk.focus();
  desk.clear();
  ASSERT_EQ(0, xdotool("key a s Right a")) << "xdotool failed";
  ASSERT_TRUE(waitUntil([&] { return desk.receivedKeys().size() >= 8; }, 5000)) << describe(desk.receivedKeys());
  settle(300);

  // At the window: B, S by scan code, Right by scan code (extended), B.
  // Wine hands a key sent by scan code on with virtual-key code 0.
  struct Arrived {
    WPARAM vk;
    UINT scan;  // 0: not looked at
    bool extended;
  };
  const Arrived keys[] = {{'B', 0, false}, {'S', 0x1F, false}, {VK_RIGHT, 0x4D, true}, {'B', 0, false}};
  const std::vector<WindowKey> arrived = desk.receivedKeys();
  ASSERT_EQ(8u, arrived.size()) << describe(arrived);
  for (size_t i = 0; i < arrived.size(); ++i) {
    SCOPED_TRACE(describe(arrived[i]));
    const Arrived& want = keys[i / 2];
    EXPECT_EQ(i % 2 == 1, arrived[i].up());
    if (want.scan == 0) {
      EXPECT_EQ(want.vk, arrived[i].wParam);
    } else {
      EXPECT_TRUE(arrived[i].wParam == want.vk || arrived[i].wParam == 0);
      EXPECT_EQ(want.scan, arrived[i].scanCode());
    }
    EXPECT_EQ(want.extended, arrived[i].extended());
  }
  for (const WindowKey& k : desk.received()) {
    EXPECT_NE(WPARAM{'A'}, k.isKey() ? k.wParam : 0) << "the original A arrived: " << describe(k);
    EXPECT_NE(0x1Eu, k.isKey() ? k.scanCode() : 0) << "the original A arrived: " << describe(k);
    EXPECT_NE(WPARAM{'a'}, k.isKey() ? 0 : k.wParam) << "the original A arrived: " << describe(k);
  }

  // The script saw each physical event once, and none of its own.
  const std::vector<Seen> expected = {{0x41, 0x1E, 0}, {0x41, 0x1E, 1}, {0x53, 0x1F, 0},   {0x53, 0x1F, 1},
                                      {0x27, 0xE04D, 0}, {0x27, 0xE04D, 1}, {0x41, 0x1E, 0}, {0x41, 0x1E, 1}};
  waitUntil([&] { return readLog(logPath).size() >= before + expected.size(); });
  settle(200);
  const std::vector<Seen> log = readLog(logPath);
  const std::vector<Seen> seen(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
  EXPECT_EQ(expected, seen) << "the script saw:" << describe(seen);
  EXPECT_EQ(STILL_ACTIVE, tolvane.exitCode()) << "tolvane.exe ended";
}

}  // namespace
