#include "sim/ring_watch.h"

#include <cstdio>
#include <string>

#include "capture/mouse_capture.h"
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

std::string mouseToken(const KeyEvent& event) {
  if (event.mouse == mouseButton) return keyEventToken(static_cast<uint32_t>(event.vkCode), 0, event.keyUp != 0);
  return (event.mouse == mouseWheel ? "wheel:" : "hwheel:") + std::to_string(event.delta);
}

// An event that passes reaches the system as it came: its line names it as
// the timeline does, and the text typed has a key's.
void notePassed(const KeyEvent& event, KeyRoute route) {
  if (route == KeyRoute::queued) return;
  const RoutedKey key{static_cast<uint32_t>(event.time),
                      static_cast<uint32_t>(event.vkCode),
                      static_cast<uint32_t>(event.scanCode),
                      event.keyUp != 0,
                      event.character,
                      route};
  if (keyRoutePasses(route) && outputLinesShown()) {
    const std::string token = event.mouse != notMouse
                                  ? mouseToken(event)
                                  : keyEventToken(key.vkCode, key.scanCode, key.keyUp, key.character);
    std::fputs((std::to_string(key.time) + " passed " + token + "\n").c_str(), stdout);
  }
  if (TypedText* text = typedTextRecording(); text && keyRoutePasses(route) && event.mouse == notMouse)
    typeKeyInput(*text, passedInput(key));
  // A wheel's turn that the full ring turned away reaches the application as
  // it came, and leaves nothing held: it is no fault.
  if (route != KeyRoute::passed && (event.mouse == notMouse || event.mouse == mouseButton))
    notQueued.push_back(key);
}

}  // namespace

void forgetRingPushes() { notQueued.clear(); }

void routeTimelineKey(const KeyEvent& event) { notePassed(event, routeKeyEvent(event)); }

void routeTimelineMouse(const KeyEvent& event) { notePassed(event, routeMouseEvent(event)); }

const std::vector<RoutedKey>& notQueuedEvents() { return notQueued; }

size_t eventsNotTaken() { return unreadInRing() + inputArray.size(); }
