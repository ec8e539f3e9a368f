#include "sim/ring_watch.h"

#include <cstdio>
#include <string>

#include "sim/output.h"
#include "sim/typed_text.h"
#include "synthesis/keyinput.h"

namespace {

std::vector<RoutedKey> notQueued;

size_t unreadInRing() {
  const uint32_t unread = ringWriteCount.load() - ringReadCount.load();
  return unread < keyEventRingSize ? unread : keyEventRingSize;
}

// What a key that passes gives a text field: the key as the keyboard sent it.
KeyInput passedInput(const RoutedKey& key) {
  const uint32_t up = key.keyUp ? keyEventKeyUp : 0;
  if (key.character >= 0) return KeyInput{0, static_cast<uint16_t>(key.character), keyEventUnicode | up};
  if (key.scanCode == 0) return KeyInput{static_cast<uint16_t>(key.vkCode), 0, up};
  const uint32_t extended = (key.scanCode & 0xE000) ? keyEventExtendedKey : 0;
  return KeyInput{0, static_cast<uint16_t>(key.scanCode & 0xFF), keyEventScanCode | extended | up};
}

}  // namespace

void forgetRingPushes() { notQueued.clear(); }

// A key that passes reaches the system as it came: its line names it as the
// timeline does, and the text typed has it.
void routeTimelineKey(const KeyEvent& event) {
  const KeyRoute route = routeKeyEvent(event);
  if (route == KeyRoute::queued) return;
  const RoutedKey key{static_cast<uint32_t>(event.time),
                      static_cast<uint32_t>(event.vkCode),
                      static_cast<uint32_t>(event.scanCode),
                      event.keyUp != 0,
                      event.character,
                      route};
  if (keyRoutePasses(route) && outputLinesShown()) {
    const std::string line = std::to_string(key.time) + " passed " +
                             keyEventToken(key.vkCode, key.scanCode, key.keyUp, key.character) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  if (TypedText* text = typedTextRecording(); text && keyRoutePasses(route)) typeKeyInput(*text, passedInput(key));
  if (route != KeyRoute::passed) notQueued.push_back(key);
}

const std::vector<RoutedKey>& notQueuedEvents() { return notQueued; }

size_t eventsNotTaken() { return unreadInRing() + inputArray.size(); }
