#include "platform/platform.h"
#include "synthesis/send_gate.h"
#include "synthesis/synthesis.h"

// WM_IME_CONTROL requests; the mingw-w64 headers lack both.
constexpr uint32_t IMC_GETOPENSTATUS = 5;
constexpr uint32_t IMC_SETOPENSTATUS = 6;

// While the script may not send, no request goes out: the answers are those
// of no IME window, and the changes are dropped.
static bool imeRequest(uint32_t request, intptr_t lParam, intptr_t& answer) {
  return scriptSendsOpen() && platformImeRequest(request, lParam, answer);
}

// No answer counts as closed.
bool isImeOpen() {
  intptr_t answer = 0;
  imeRequest(IMC_GETOPENSTATUS, 0, answer);
  return static_cast<int32_t>(answer) != 0;
}

void setImeOpen(bool open) {
  intptr_t unused = 0;
  imeRequest(IMC_SETOPENSTATUS, open ? 1 : 0, unused);
}

constexpr uint32_t IMC_GETCONVERSIONMODE = 1;
constexpr uint32_t IMC_SETCONVERSIONMODE = 2;

std::optional<uint32_t> imeConversionMode() {
  intptr_t answer = 0;
  if (!imeRequest(IMC_GETCONVERSIONMODE, 0, answer)) return std::nullopt;
  return static_cast<uint32_t>(answer);
}

void setImeConversionMode(int64_t mode) {
  intptr_t unused = 0;
  imeRequest(IMC_SETCONVERSIONMODE, static_cast<uint32_t>(mode), unused);
}
