#include "synthesis/held_keys.h"

#include <atomic>

#include "synthesis/keyinput.h"
#include "synthesis/synthesis.h"

namespace {

constexpr uint32_t wordBits = 64;

// One bit a key. Scan codes: the low 8 bits, and 0x100 for an extended key.
std::atomic<uint64_t> heldVirtualKeys[65536 / wordBits];
std::atomic<uint64_t> heldScanCodes[512 / wordBits];
std::atomic<uint64_t> heldUnits[65536 / wordBits];

struct HeldKey {
  KeyInputKind kind;
  std::atomic<uint64_t>* words;
  uint32_t index;
};

HeldKey heldKeyOf(const KeyInput& input) {
  if (input.dwFlags & keyEventUnicode) return {KeyInputKind::unicode, heldUnits, input.wScan};
  if (input.dwFlags & keyEventScanCode) {
    const uint32_t extended = (input.dwFlags & keyEventExtendedKey) ? 0x100 : 0;
    return {KeyInputKind::scanCode, heldScanCodes, (input.wScan & 0xFFu) | extended};
  }
  return {KeyInputKind::virtualKey, heldVirtualKeys, input.wVk};
}

// The code that tolv_send* takes for the key.
int64_t codeOf(KeyInputKind kind, uint32_t index) {
  if (kind == KeyInputKind::scanCode && (index & 0x100)) return 0xE000 | (index & 0xFF);
  return index;
}

// A bit is cleared only once its release has been sent: until then the key
// is down in the system, and a look at the sets shows it so. The main thread
// and the script thread may both release a key that a send raced; the second
// release is harmless.
template <size_t words>
void releaseSet(KeyInputKind kind, std::atomic<uint64_t> (&set)[words], bool (*send)(const KeyInput&)) {
  for (size_t w = 0; w < words; ++w) {
    for (uint64_t held = set[w].load(); held; held &= held - 1) {
      const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(held));
      const KeyInput release = keyInputFor(kind, codeOf(kind, static_cast<uint32_t>(w) * wordBits + bit), true);
      if (send(release)) set[w].fetch_and(~(uint64_t{1} << bit));
    }
  }
}

template <size_t words>
void listSet(KeyInputKind kind, std::atomic<uint64_t> (&set)[words], std::vector<KeyInput>& out) {
  for (size_t w = 0; w < words; ++w) {
    for (uint64_t bits = set[w].load(); bits; bits &= bits - 1) {
      const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(bits));
      out.push_back(encodeKeyInput(kind, codeOf(kind, static_cast<uint32_t>(w) * wordBits + bit), true));
    }
  }
}

}  // namespace

void noteSentKeyInput(const KeyInput& input) {
  const HeldKey key = heldKeyOf(input);
  const uint64_t bit = uint64_t{1} << (key.index % wordBits);
  std::atomic<uint64_t>& word = key.words[key.index / wordBits];
  if (input.dwFlags & keyEventKeyUp)
    word.fetch_and(~bit);
  else
    word.fetch_or(bit);
}

void releaseHeldKeys(bool (*send)(const KeyInput& input)) {
  releaseSet(KeyInputKind::virtualKey, heldVirtualKeys, send);
  releaseSet(KeyInputKind::scanCode, heldScanCodes, send);
  releaseSet(KeyInputKind::unicode, heldUnits, send);
}

std::vector<KeyInput> heldKeyReleases() {
  std::vector<KeyInput> releases;
  listSet(KeyInputKind::virtualKey, heldVirtualKeys, releases);
  listSet(KeyInputKind::scanCode, heldScanCodes, releases);
  listSet(KeyInputKind::unicode, heldUnits, releases);
  return releases;
}
