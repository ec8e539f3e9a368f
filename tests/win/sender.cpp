// tolvane_test_sender.exe: another program that injects keys, one INPUT each,
// without the program's marker unless one is given.
//   tolvane_test_sender keys VK:SCAN:FLAGS[:EXTRA] ...   (hexadecimal)
// Exit code: the number of INPUTs SendInput refused; 100 for a bad argument.

#include <cstdio>
#include <cstring>

#include "tests/support/input.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "keys") != 0) return 100;
  int refused = 0;
  for (int i = 2; i < argc; ++i) {
    unsigned vk = 0, scan = 0, flags = 0;
    unsigned long long extra = 0;
    if (std::sscanf(argv[i], "%x:%x:%x:%llx", &vk, &scan, &flags, &extra) < 3) return 100;
    refused += sendKey(static_cast<WORD>(vk), static_cast<WORD>(scan), flags, static_cast<ULONG_PTR>(extra)) != 1;
  }
  return refused;
}
