// click_road_ratio: a captured click's road against a key's, under Wine, in
// the same run: another program's SendInput of a left button (or of A) to
// the test window's button message (or key message, B), read with the
// high-resolution counter. tolvane.exe runs a script that waits for input,
// captures the buttons and sends each back at its place, and turns A into
// B; clicks and keys take turns, one at a time, each press and release a
// sample. Prints "click_road_ratio R" (the median click over the median
// key) and both medians in microseconds.
//
// The system's own roads, with no program of ours running (A arriving as
// A), are measured in the same way, half of their samples before
// tolvane.exe starts and half after it has ended: click_bare_ratio is what
// Wine's own click costs against its key, and click_added_ratio what
// tolvane.exe adds to a click's road (its median with the program less its
// median without) against what it adds to a key's.
//   clickbench.exe TOLVANE_EXE WORK_FOLDER SAMPLES   (Unix paths; SAMPLES
//   press-and-release pairs of each, with the program and without)

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/input.h"
#include "tests/support/process.h"
#include "tests/support/program.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"

namespace {

const char script[] = R"(
tolv_captureMouse(true)
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    local kind, x, y = tolv_inputArray_mouse(0)
    tolv_inputArray_erase(0)
    if kind == "button" then tolv_sendVkCode(vk, up, x, y)
    else tolv_sendVkCode(vk == 0x41 and 0x42 or vk, up) end
  end
end
)";

HWND window = NULL;
HANDLE arrival = NULL;
std::atomic<UINT> wanted{0};
std::atomic<LONGLONG> arrivedAt{0};
LONGLONG frequency = 1;
std::atomic<WPARAM> arriving{'A'};  // the key that the window waits for

LONGLONG now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// The counter is read first; only the message waited for counts.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LONGLONG t = now();
  const bool key = (message == WM_KEYDOWN || message == WM_KEYUP) && wParam == arriving.load();
  const bool button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  if (key || button) {
    UINT expected = message;
    if (wanted.compare_exchange_strong(expected, 0)) {
      arrivedAt.store(t);
      SetEvent(arrival);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

DWORD WINAPI windowThread(LPVOID ready) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.lpszClassName = L"TolvaneClickBench";
  RegisterClassW(&wc);
  window = CreateWindowExW(0, wc.lpszClassName, L"Tolvane click bench", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                           NULL, NULL, wc.hInstance, NULL);
  SetEvent(static_cast<HANDLE>(ready));
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// One press or release sent, its message waited for: the road in µs, or
// negative when nothing came within a second.
double road(bool click, bool up) {
  ResetEvent(arrival);
  wanted.store(click ? (up ? WM_LBUTTONUP : WM_LBUTTONDOWN) : (up ? WM_KEYUP : WM_KEYDOWN));
  INPUT input = {};
  if (click) {
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
  } else {
    input = keyInput('A', 0, up ? KEYEVENTF_KEYUP : 0);
  }
  const LONGLONG sent = now();
  SendInput(1, &input, sizeof input);
  const bool came = WaitForSingleObject(arrival, 1000) == WAIT_OBJECT_0;
  wanted.store(0);
  return came ? double(arrivedAt.load() - sent) * 1e6 / double(frequency) : -1.0;
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// The window in front with the pointer on it; ready once a key comes through
// as the window expects it (remapped while the program runs) and a click
// comes back.
bool ready() {
  SetForegroundWindow(window);
  SetCursorPos(300, 250);
  return pumpUntil([] { return road(false, false) >= 0 && road(false, true) >= 0; }, 10000) &&
         pumpUntil([] { return road(true, false) >= 0 && road(true, true) >= 0; }, 5000);
}

struct Roads {
  std::vector<double> keys, clicks;
};

// Keys and clicks taking turns, a press and a release of each a round.
bool measure(int rounds, Roads& roads) {
  for (int i = 0; i < rounds; ++i) {
    for (bool up : {false, true}) {
      const double key = road(false, up), click = road(true, up);
      if (key < 0 || click < 0) return false;
      roads.keys.push_back(key);
      roads.clicks.push_back(click);
    }
  }
  return true;
}

int fail(const char* message, PROCESS_INFORMATION& tolvane) {
  std::fprintf(stderr, "clickbench: %s\n", message);
  endProcess(tolvane);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int samples = argc == 4 ? _wtoi(argv[3]) : 0;
  if (samples < 2) {
    std::fputs("usage: clickbench.exe TOLVANE_EXE WORK_FOLDER SAMPLES (2 or more)\n", stderr);
    return 2;
  }
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  frequency = f.QuadPart;
  arrival = CreateEventW(NULL, FALSE, FALSE, NULL);
  HANDLE started = CreateEventW(NULL, TRUE, FALSE, NULL);
  CloseHandle(CreateThread(NULL, 0, windowThread, started, 0, NULL));
  WaitForSingleObject(started, INFINITE);
  const std::wstring folder = windowsPath(argv[2]);
  writeFile(folder + L"\\main.lua", script);
  PROCESS_INFORMATION tolvane = {};

  Roads bare, remapped;
  if (!ready() || !measure(samples / 2, bare))
    return fail("the system's own key or click did not arrive", tolvane);
  tolvane = startProcess(windowsPath(argv[1]), L"", folder);
  arriving.store('B');
  if (!pumpUntil([&] { return programWindow(tolvane.dwProcessId) != NULL; }, 10000) || !ready())
    return fail("tolvane.exe did not remap the key and send the click back", tolvane);
  if (!measure(samples, remapped)) return fail("a key or a click did not arrive", tolvane);
  endProcess(tolvane);
  arriving.store('A');
  if (!ready() || !measure(samples - samples / 2, bare))
    return fail("the system's own key or click did not arrive after tolvane.exe ended", tolvane);

  const double key = median(remapped.keys), click = median(remapped.clicks);
  const double bareKey = median(bare.keys), bareClick = median(bare.clicks);
  std::printf("click_road_ratio %.3f\nclick_road_us %.1f\nkey_road_us %.1f\n", click / key, click, key);
  std::printf("click_bare_ratio %.3f\nclick_bare_road_us %.1f\nkey_bare_road_us %.1f\n", bareClick / bareKey,
              bareClick, bareKey);
  std::printf("click_added_ratio %.3f\n", (click - bareClick) / (key - bareKey));
  return 0;
}
