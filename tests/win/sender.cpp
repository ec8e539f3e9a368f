// tolvane_test_sender.exe: another program that injects keys.
//   tolvane_test_sender keys VK:SCAN:FLAGS[:EXTRA] ...   (hexadecimal) one INPUT each
//   tolvane_test_sender flood COUNT INTERVAL_US          COUNT keys of floodKeys,
//                                                        one event every INTERVAL_US
// Exit code: the number of INPUTs SendInput refused.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/win/sender.h"

static int sendOne(WORD vk, WORD scan, DWORD flags, ULONG_PTR extra) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  input.ki.dwExtraInfo = extra;
  return SendInput(1, &input, sizeof input) == 1 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "keys") == 0) {
    int refused = 0;
    for (int i = 2; i < argc; ++i) {
      unsigned vk = 0, scan = 0, flags = 0;
      unsigned long long extra = 0;
      if (std::sscanf(argv[i], "%x:%x:%x:%llx", &vk, &scan, &flags, &extra) < 3) return 100;
      refused += sendOne(static_cast<WORD>(vk), static_cast<WORD>(scan), flags, static_cast<ULONG_PTR>(extra));
    }
    return refused;
  }
  if (argc == 4 && std::strcmp(argv[1], "flood") == 0) {
    const unsigned count = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const double interval = std::strtod(argv[3], nullptr) / 1e6;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int refused = 0;
    unsigned n = 0;
    for (uint16_t vk : floodKeys(count)) {
      for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
        // On schedule: event n at n intervals after the start.
        for (;;) {
          QueryPerformanceCounter(&now);
          const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
          if (elapsed >= n * interval) break;
          if (n * interval - elapsed > 0.002) Sleep(1);
        }
        refused += sendOne(vk, 0, up, 0);
        ++n;
      }
    }
    return refused;
  }
  return 100;
}
