#include "platform/platform.h"
#include "synthesis/synthesis.h"

// WM_IME_CONTROL requests; the mingw-w64 headers lack both.
constexpr uint32_t IMC_GETOPENSTATUS = 5;
constexpr uint32_t IMC_SETOPENSTATUS = 6;

bool isImeOpen() { return static_cast<int32_t>(platformImeControl(IMC_GETOPENSTATUS, 0)) != 0; }

void setImeOpen(bool open) { platformImeControl(IMC_SETOPENSTATUS, open ? 1 : 0); }
