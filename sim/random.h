#ifndef TOLVANE_SIM_RANDOM_H
#define TOLVANE_SIM_RANDOM_H

// The checker's random numbers: PCG32 (O'Neill's XSH RR output of a 64-bit
// linear congruential state), integers only, so that a seed gives the same
// numbers on every build and platform. A seed and a stream number (the
// timeline's) choose the sequence; splitmix64 spreads them over the state.

#include <cstdint>

struct RandomState {
  uint64_t state;
  uint64_t increment;  // odd
};

inline uint64_t splitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

inline uint32_t nextRandom(RandomState& random) {
  const uint64_t old = random.state;
  random.state = old * 6364136223846793005u + random.increment;
  const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  const uint32_t rotation = static_cast<uint32_t>(old >> 59);
  return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

// PCG32's own seeding (pcg32_srandom_r): a starting state and a sequence.
inline RandomState pcgRandom(uint64_t initialState, uint64_t sequence) {
  RandomState random{0, (sequence << 1) | 1};
  nextRandom(random);
  random.state += initialState;
  nextRandom(random);
  return random;
}

inline RandomState seededRandom(uint64_t seed, uint64_t stream) {
  return pcgRandom(splitMix64(seed), splitMix64(stream ^ 0x5851F42D4C957F2Du));
}

// A number from 0 to bound - 1, each as likely (bound above 0): the draws
// that would favour the low numbers are thrown away.
inline uint32_t randomBelow(RandomState& random, uint32_t bound) {
  const uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const uint32_t r = nextRandom(random);
    if (r >= threshold) return r % bound;
  }
}

// A number from low to high, both included.
inline uint32_t randomBetween(RandomState& random, uint32_t low, uint32_t high) {
  return low + randomBelow(random, high - low + 1);
}

// True with the chance percent in 100.
inline bool randomChance(RandomState& random, uint32_t percent) { return randomBelow(random, 100) < percent; }

#endif
