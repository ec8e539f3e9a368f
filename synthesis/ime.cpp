#include "platform/platform.h"
#include "synthesis/synthesis.h"

// WM_IME_CONTROL requests; the mingw-w64 headers lack both.
constexpr uint32_t IMC_GETOPENSTATUS = 5;
constexpr uint32_t IMC_SETOPENSTATUS = 6;

// No answer counts as closed.
bool isImeOpen() {
  intptr_t answer = 0;
  platformImeRequest(IMC_GETOPENSTATUS, 0, answer);
  return static_cast<int32_t>(answer) != 0;
}

void setImeOpen(bool open) {
  intptr_t unused = 0;
  platformImeRequest(IMC_SETOPENSTATUS, open ? 1 : 0, unused);
}

constexpr uint32_t IMC_GETCONVERSIONMODE = 1;
constexpr uint32_t IMC_SETCONVERSIONMODE = 2;

std::optional<uint32_t> imeConversionMode() {
  intptr_t answer = 0;
  if (!platformImeRequest(IMC_GETCONVERSIONMODE, 0, answer)) return std::nullopt;
  return static_cast<uint32_t>(answer);
}

void setImeConversionMode(int64_t mode) {
  intptr_t unused = 0;
  platformImeRequest(IMC_SETCONVERSIONMODE, static_cast<uint32_t>(mode), unused);
}
