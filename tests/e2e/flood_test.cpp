// A flood through the whole program: another program types 1,000 key events
// a second (a press or a release each millisecond) for 30 s while a script
// turns A into B and sends every other key on. Meanwhile another thread asks
// the hidden window for an answer every 100 ms. Every key reaches the test
// window once and in order, as the script sent it with the program's marker,
// the window always answers, and the script's input array stays short.
//
// The ring holds 16 events, and a press that finds it full passes to the
// system unchanged, as it should: the order holds only while the script
// thread runs often enough to keep room in it, which a busy machine does not
// promise. So the flood never has more than a few events on their way, sent
// and not yet at the window; on a quiet machine it never waits for them, and
// the time it did wait is printed.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/own_injection.h"
#include "tests/e2e/fixture.h"

namespace {

constexpr unsigned floodStrokes = 15000;  // 30,000 events
constexpr double floodEventSeconds = 0.001;
constexpr WORD reportKey = VK_F24;  // not among the flood's keys
// A window that waits on the flood (on the script thread, say) answers no
// probe for as long as it lasts; a busy machine delays an answer now and
// then by a scheduler's time slices. The bound tells the two apart; the
// slowest answer is printed.
constexpr DWORD answerBound = 1000;   // ms, for each probe of the window
constexpr DWORD probeInterval = 100;  // ms
constexpr unsigned catchUpLimit = 2;  // events sent at once by a late sender
// Events on their way at most: with each press's room for its release, well
// inside the ring.
constexpr size_t onTheirWayLimit = 6;
constexpr double stallSeconds = 10;  // with events on their way and none arriving
// The whole flood, however slowly a busy machine lets it through: the stall
// rule above is what tells a program that stopped. Both cases fit in the
// test's own time limit.
constexpr DWORD sendBound = 400000;  // ms
// Events the script may hold at once: 100 ms of the flood, the window's own
// answer bound. A script that keeps up holds a handful; one that falls
// behind for good, thousands.
constexpr int waitingBound = 100;

// Sends A's events on as B's, every other key as it came. On F24's release it
// first writes the largest number of events that its input array held. Its
// main paces itself with `first` and `last`, the lines before and after the
// keys.
std::string floodScript(const char* first, const char* last) {
  return std::string("local largest = 0\nfunction main()\n") + first + R"(
  local waiting = tolv_inputArray_size()
  while waiting > 0 do
    if waiting > largest then largest = waiting end
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x87 and keyUp then
      local file = io.open('largest.txt', 'w')
      file:write(largest)
      file:close()
    end
    if vkCode == 0x41 then vkCode = 0x42 end
    tolv_sendVkCode(vkCode, keyUp)
    waiting = tolv_inputArray_size()
  end
)" + last +
         "\nend\n";
}

// A script that polls once a tick, and one that sleeps until each key comes.
const std::string pollingFloodScript = floodScript("", "  tolv_sleep(1)");
const std::string waitingFloodScript = floodScript("  tolv_waitInput()", "");

// Letters, never B, the script's target; A often. The same for every run.
std::vector<WORD> floodKeys() {
  static const char letters[] = "ACDEFGHAJKLMANOPRSATUVWXYZ";
  std::vector<WORD> keys;
  uint32_t x = 12345;
  for (unsigned i = 0; i < floodStrokes; ++i) {
    x = x * 1103515245u + 12345u;
    keys.push_back(static_cast<WORD>(letters[(x >> 16) % (sizeof letters - 1)]));
  }
  return keys;
}

double secondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

struct Sender {
  std::vector<WORD> keys;
  unsigned refused = 0;  // events SendInput did not take
  double seconds = 0;
  double heldBack = 0;   // seconds spent waiting for events on their way
  bool stalled = false;  // gave up: nothing arrived for stallSeconds
  std::atomic<bool> stop{false};  // the case gave up on the sender
};

// Event n is due n milliseconds after the start. A sender that wakes late
// catches up a little at a time, as no keyboard sends a burst; one with
// onTheirWayLimit events on their way waits for them, and its schedule with
// it.
DWORD WINAPI sendFlood(void* parameter) {
  Sender& flood = *static_cast<Sender*>(parameter);
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  const size_t events = 2 * flood.keys.size();
  size_t next = 0;
  while (next < events && !flood.stop.load()) {
    if (next - targetKeyCount() >= onTheirWayLimit) {
      LARGE_INTEGER waited;
      QueryPerformanceCounter(&waited);
      while (next - targetKeyCount() >= onTheirWayLimit && secondsSince(waited) < stallSeconds) Sleep(1);
      const double held = secondsSince(waited);
      flood.heldBack += held;
      if (held >= stallSeconds) {
        flood.stalled = true;
        break;
      }
    }
    for (unsigned sent = 0; sent < catchUpLimit && next < events && next - targetKeyCount() < onTheirWayLimit &&
                            next * floodEventSeconds <= secondsSince(start) - flood.heldBack;
         ++sent, ++next) {
      if (sendKey(flood.keys[next / 2], 0, next % 2 ? KEYEVENTF_KEYUP : 0) != 1) ++flood.refused;
    }
    Sleep(1);
  }
  flood.seconds = secondsSince(start);
  return 0;
}

struct Probe {
  HWND window = NULL;
  HANDLE stop = NULL;
  unsigned answered = 0;
  unsigned unanswered = 0;
  double slowest = 0;  // seconds
};

DWORD WINAPI probeWindow(void* parameter) {
  Probe& probe = *static_cast<Probe*>(parameter);
  do {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(probe.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, answerBound, &result) != 0;
    const double took = secondsSince(start);
    if (took > probe.slowest) probe.slowest = took;
    ++(answered ? probe.answered : probe.unanswered);
  } while (WaitForSingleObject(probe.stop, probeInterval) == WAIT_TIMEOUT);
  return 0;
}

std::string keyEntry(const char* kind, WORD vk) {
  char entry[16];
  snprintf(entry, sizeof entry, "%s %02X", kind, static_cast<unsigned>(vk));
  return entry;
}

// Presses of a key that is already down, and releases of one that is not.
size_t unpairedEvents(const std::vector<std::string>& keys) {
  std::vector<bool> down(256);
  size_t unpaired = 0;
  for (const std::string& key : keys) {
    unsigned vk = 0;
    const bool press = key.compare(0, 5, "down ") == 0;
    sscanf(key.c_str() + (press ? 5 : 3), "%x", &vk);
    if (down[vk & 0xFF] == press) ++unpaired;
    down[vk & 0xFF] = press;
  }
  return unpaired;
}

class Flood : public Tolvane {
 protected:
  void floodThrough(const char* script);
};

TEST_F(Flood, EveryKeyArrivesOnceInOrderAndTheWindowAnswers) { floodThrough(pollingFloodScript.c_str()); }

TEST_F(Flood, ThroughAWaitingScriptToo) { floodThrough(waitingFloodScript.c_str()); }

void Flood::floodThrough(const char* script) {
  ASSERT_TRUE(startRunning(script));
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();

  Sender flood;
  flood.keys = floodKeys();
  std::vector<std::string> expected;
  for (WORD vk : flood.keys) {
    const WORD sent = vk == 'A' ? 'B' : vk;
    expected.push_back(keyEntry("down", sent));
    expected.push_back(keyEntry("up", sent));
  }
  expected.push_back(keyEntry("down", reportKey));
  expected.push_back(keyEntry("up", reportKey));

  Probe probe;
  probe.window = window;
  probe.stop = CreateEventW(NULL, TRUE, FALSE, NULL);
  HANDLE prober = CreateThread(NULL, 0, probeWindow, &probe, 0, NULL);
  HANDLE sender = CreateThread(NULL, 0, sendFlood, &flood, 0, NULL);
  ASSERT_TRUE(prober && sender);
  const bool sent = pumpUntil([&] { return WaitForSingleObject(sender, 0) == WAIT_OBJECT_0; }, sendBound);
  // A sender still at work uses this frame's flood: it is ended before the
  // frame is left, whatever the checks find.
  flood.stop.store(true);
  WaitForSingleObject(sender, INFINITE);
  // The script handles F24 after every key of the flood, so its release
  // arriving means the flood has arrived whole.
  sendStroke(reportKey);
  pumpUntil([&] { return !targetKeys().empty() && targetKeys().back() == expected.back(); }, 10000);
  SetEvent(probe.stop);
  WaitForSingleObject(prober, INFINITE);
  CloseHandle(prober);
  CloseHandle(sender);
  CloseHandle(probe.stop);
  ASSERT_TRUE(sent);

  const std::vector<std::string>& arrived = targetKeys();
  size_t same = 0;
  while (same < expected.size() && same < arrived.size() && arrived[same] == expected[same]) ++same;
  EXPECT_FALSE(flood.stalled) << "nothing reached the window for " << stallSeconds << " s with " << onTheirWayLimit
                              << " events on their way";
  EXPECT_EQ(flood.refused, 0u);
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_EQ(same, expected.size()) << "first difference at event " << same << ": "
                                   << (same < arrived.size() ? arrived[same] : "(none)") << " for "
                                   << (same < expected.size() ? expected[same] : "(none)");
  EXPECT_EQ(unpairedEvents(arrived), 0u);
  EXPECT_EQ(
      std::count_if(arrived.begin(), arrived.end(), [](const std::string& key) { return key.ends_with(" 41"); }),
      0)
      << "A events reached the window unremapped";
  // Nothing passed the program's hook but its own marked injections.
  const std::vector<ULONG_PTR>& marks = targetExtraInfo();
  EXPECT_EQ(marks.size(), arrived.size());
  EXPECT_EQ(std::count(marks.begin(), marks.end(), ownInjectionMarker), static_cast<std::ptrdiff_t>(marks.size()))
      << "keys reached the window that the script did not send";

  EXPECT_EQ(probe.unanswered, 0u) << "the window missed the " << answerBound << " ms bound";
  EXPECT_GE(probe.answered, static_cast<unsigned>(flood.seconds)) << "probes did not cover the flood";

  std::string largest;
  pumpUntil([&] { return !(largest = readFile(program.folder + L"\\largest.txt")).empty(); });
  ASSERT_FALSE(largest.empty());
  EXPECT_LE(std::stoi(largest), waitingBound) << "the script fell behind";

  printf("flood: %u keys in %.1f s (%.1f s of it waiting for keys on their way), %u probes answered (slowest %.1f "
         "ms), inputArray at most %s\n",
         floodStrokes, flood.seconds, flood.heldBack, probe.answered, probe.slowest * 1000, largest.c_str());
  ASSERT_TRUE(choose(exitItem));
  EXPECT_TRUE(waitForExit(program));
}

}  // namespace
