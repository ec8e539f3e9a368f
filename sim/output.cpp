#include "sim/output.h"

#include <cstdio>

#include "capture/mouse_input.h"
#include "sim/clock.h"
#include "sim/keynames.h"
#include "sim/typed_text.h"
#include "synthesis/keyinput.h"

namespace {

constexpr uint32_t imeGetOpenStatus = 5;  // IMC_GETOPENSTATUS

std::string hex(uint32_t value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}


// The character itself, where it can be shown on a line of its own.
std::string characterComment(uint16_t unit) {
  const bool shown =
      unit > 0x20 && unit != 0x7F && !(unit >= 0x80 && unit < 0xA0) && !(unit >= 0xD800 && unit < 0xE000);
  if (!shown) return "";
  std::string comment = "  # ";
  appendUtf8(comment, unit);
  return comment;
}

std::string nameComment(const KeyName* key) { return key ? std::string("  # ") + key->name : ""; }

}  // namespace

std::string keyInputName(const KeyInput& input) {
  if (input.dwFlags & keyEventUnicode) return "char U+" + hex(input.wScan, "%04X") + characterComment(input.wScan);
  if (input.dwFlags & keyEventScanCode) {
    const bool extended = input.dwFlags & keyEventExtendedKey;
    return "scan " + hex(input.wScan, "0x%x") + (extended ? " ext" : "") +
           nameComment(findKeyByScan(virtualKeyboard(), input.wScan | (extended ? 0xE000u : 0u)));
  }
  return "vk " + hex(input.wVk, "0x%x") + nameComment(findKeyByVk(virtualKeyboard(), input.wVk));
}

std::string keyInputLine(uint32_t time, const KeyInput& input) {
  return std::to_string(time) + (input.dwFlags & keyEventKeyUp ? " up " : " down ") + keyInputName(input) + "\n";
}

// The system takes an absolute coordinate to the pixel coordinate * size / 65536.
std::string mouseInputLine(uint32_t time, const MouseInput& input, const ScreenArea& screen) {
  const std::string at = std::to_string(time);
  if (input.dwFlags & mouseEventWheel)
    return at + " wheel " + std::to_string(static_cast<int32_t>(input.mouseData)) + "\n";
  if (input.dwFlags & mouseEventHWheel)
    return at + " hwheel " + std::to_string(static_cast<int32_t>(input.mouseData)) + "\n";
  const KeyInput button = buttonKeyInput(input);
  if (!button.wVk) return at + " move " + std::to_string(input.dx) + "," + std::to_string(input.dy) + "\n";
  std::string line = keyInputLine(time, button);
  if (input.dwFlags & mouseEventAbsolute) {
    line.pop_back();
    line += " at " + std::to_string(screen.left + static_cast<int32_t>(int64_t{input.dx} * screen.width / 65536)) +
            "," + std::to_string(screen.top + static_cast<int32_t>(int64_t{input.dy} * screen.height / 65536)) +
            "\n";
  }
  return line;
}

// The name of the key with both codes; else the code that names the other,
// or both when neither does.
std::string keyEventToken(uint32_t vkCode, uint32_t scanCode, bool keyUp, int32_t character) {
  if (character >= 0) return (keyUp ? "u:char:U+" : "d:char:U+") + hex(static_cast<uint32_t>(character), "%04X");
  const KeyLayout& layout = virtualKeyboard();
  std::string key;
  for (size_t i = 0; i < layout.count && key.empty(); ++i)
    if (layout.keys[i].vkCode == vkCode && layout.keys[i].scanCode == scanCode) key = layout.keys[i].name;
  if (key.empty()) {
    const KeyName* byScan = findKeyByScan(layout, scanCode);
    const KeyName* byVk = findKeyByVk(layout, vkCode);
    if (scanCode != 0 && (byScan ? byScan->vkCode : 0) == vkCode)
      key = hex(scanCode, "sc:0x%x");
    else if ((byVk ? byVk->scanCode : 0) == scanCode)
      key = hex(vkCode, "vk:0x%x");
    else
      key = hex(vkCode, "vk:0x%x") + ":" + hex(scanCode, "sc:0x%x");
  }
  return (keyUp ? "u:" : "d:") + key;
}

std::string imeLine(uint32_t time, uint32_t request, intptr_t lParam, bool open) {
  const char* what = request == imeGetOpenStatus ? (open ? " ime query true" : " ime query false")
                     : lParam != 0               ? " ime open"
                                                 : " ime close";
  return std::to_string(time) + what + "\n";
}

std::string imeModeLine(uint32_t time, uint32_t request, uint32_t mode) {
  constexpr uint32_t imeGetConversionMode = 1;  // IMC_GETCONVERSIONMODE
  const char* what = request == imeGetConversionMode ? " ime mode query " : " ime mode ";
  return std::to_string(time) + what + hex(mode, "0x%x") + "\n";
}

// Unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

static bool linesShown = true;

void showOutputLines(bool shown) { linesShown = shown; }
bool outputLinesShown() { return linesShown; }

static TypedText* typing = nullptr;

void recordTypedText(TypedText* text) { typing = text; }
TypedText* typedTextRecording() { return typing; }
