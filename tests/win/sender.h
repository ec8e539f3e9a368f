#ifndef TOLVANE_TESTS_SENDER_H
#define TOLVANE_TESTS_SENDER_H

// What the helper process tolvane_test_sender.exe types: "another program"
// that injects keys with SendInput, without the program's marker.

#include <cstdint>
#include <vector>

// The keys of a flood: letters by virtual-key code, never B (the remapping
// script's target), A among them often; the same for the same count.
inline std::vector<uint16_t> floodKeys(unsigned count) {
  static const uint16_t letters[] = {'A', 'C', 'D', 'E', 'F', 'G', 'H', 'A', 'J', 'K', 'L', 'M', 'A',
                                     'N', 'O', 'P', 'R', 'S', 'A', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
  std::vector<uint16_t> keys;
  uint32_t x = 12345;
  for (unsigned i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    keys.push_back(letters[(x >> 16) % (sizeof letters / sizeof letters[0])]);
  }
  return keys;
}

#endif
