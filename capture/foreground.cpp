#include "capture/foreground.h"

#include <atomic>
#include <cstring>

namespace {

// The published answer: word 0 holds whether it is known and both lengths,
// the words after it the program's name and then the class's, packed.
constexpr size_t headerWords = 1;
constexpr size_t nameWords = (2 * foregroundNameSize + 7) / 8;
constexpr uint64_t knownBit = uint64_t{1} << 32;

// Shared between the main thread (the only writer) and the script thread:
// atomics only, so that a read racing a write is caught by the sequence, not
// undefined. sequence is odd while a write is under way.
std::atomic<uint32_t> sequence{0};
std::atomic<uint64_t> published[headerWords + nameWords];

// Main thread only: the window and process of the published answer. A window
// handle can be given to another window once the first is gone, so the
// process must match too.
bool watched = false;
uintptr_t watchedWindow = 0;
uint32_t watchedProcess = 0;

// Main thread only: the lookup's answer and the bytes being published, in
// buffers that are never allocated.
ForegroundNames looked;
unsigned char packed[nameWords * 8];

void publish(const ForegroundNames* names) {
  uint64_t header = 0;
  size_t words = 0;
  if (names) {
    std::memcpy(packed, names->program, names->programLength);
    std::memcpy(packed + names->programLength, names->windowClass, names->classLength);
    header = knownBit | (uint64_t{names->programLength} << 16) | names->classLength;
    words = (names->programLength + names->classLength + 7) / 8;
  }
  const uint32_t begun = sequence.load(std::memory_order_relaxed) + 1;
  sequence.store(begun, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);  // the odd count before any word
  published[0].store(header, std::memory_order_relaxed);
  for (size_t i = 0; i < words; ++i) {
    uint64_t word;
    std::memcpy(&word, packed + i * 8, 8);
    published[headerWords + i].store(word, std::memory_order_relaxed);
  }
  sequence.store(begun + 1, std::memory_order_release);
}

void onForegroundChange(uintptr_t window, uint32_t processId) {
  if (watched && window == watchedWindow && processId == watchedProcess) return;  // no lookup for the same window
  watched = true;
  watchedWindow = window;
  watchedProcess = processId;
  publish(window && platformWindowNames(window, processId, looked) ? &looked : nullptr);
}

// The lengths of a header, each within its buffer even when the header was
// torn by a write (the read is then thrown away).
uint32_t programLengthOf(uint64_t header) {
  const uint32_t length = static_cast<uint32_t>(header >> 16) & 0xFFFF;
  return length < foregroundNameSize ? length : foregroundNameSize;
}
uint32_t classLengthOf(uint64_t header) {
  const uint32_t length = static_cast<uint32_t>(header) & 0xFFFF;
  return length < foregroundNameSize ? length : foregroundNameSize;
}

}  // namespace

void startForegroundWatch() {
  watched = false;
  platformWatchForeground(onForegroundChange);
}

// The names are copied out in words as they stand and kept only when the
// sequence shows that no write began or ended meanwhile.
bool readForegroundApp(ForegroundNames& names) {
  unsigned char bytes[nameWords * 8];
  for (;;) {
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if (before & 1) continue;  // a write is under way: it is short
    const uint64_t header = published[0].load(std::memory_order_relaxed);
    const uint32_t programLength = programLengthOf(header), classLength = classLengthOf(header);
    const size_t words = (programLength + classLength + 7) / 8;
    for (size_t i = 0; i < words; ++i) {
      const uint64_t word = published[headerWords + i].load(std::memory_order_relaxed);
      std::memcpy(bytes + i * 8, &word, 8);
    }
    std::atomic_thread_fence(std::memory_order_acquire);  // every word before the second look
    if (sequence.load(std::memory_order_relaxed) != before) continue;
    if (!(header & knownBit)) return false;
    names.programLength = programLength;
    names.classLength = classLength;
    std::memcpy(names.program, bytes, programLength);
    std::memcpy(names.windowClass, bytes + programLength, classLength);
    return true;
  }
}
