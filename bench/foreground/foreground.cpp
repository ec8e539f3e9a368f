// foreground_app_us: what one tolv_getForegroundApp call costs the script,
// in microseconds, the Lua call included: the median of several runs of a
// loop of calls, with a window of this program in front, so that each call
// answers two strings as it does in use. Prints "foreground_app_us N".

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "capture/foreground.h"
#include "script/host.h"

namespace {

constexpr int callsPerRun = 200000;
constexpr int runs = 9;

const char loop[] = "local get, n = tolv_getForegroundApp, ... "
                    "for i = 1, n do get() end "
                    "local program, class = get() "
                    "return program ~= nil and class ~= nil";

// Pumps this thread's messages until the window is in front or 5 s have passed.
bool bringToFront(HWND window) {
  SetForegroundWindow(window);
  const DWORD start = GetTickCount();
  while (GetForegroundWindow() != window) {
    if (GetTickCount() - start > 5000) return false;
    MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

double secondsOf(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.lpszClassName = L"TolvaneForegroundBench";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"TolvaneForegroundBench", L"bench", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                NULL, NULL, windowClass.hInstance, NULL);
  if (!window || !bringToFront(window)) {
    std::fputs("foregroundbench: no window of its own in front\n", stderr);
    return 1;
  }
  startForegroundWatch();
  lua_State* L = newScriptState();
  if (!L || luaL_loadstring(L, loop) != 0) {
    std::fputs("foregroundbench: no script state\n", stderr);
    return 1;
  }
  std::vector<double> perCall;
  for (int run = 0; run < runs; ++run) {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, callsPerRun);
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    const int status = lua_pcall(L, 1, 1, 0);
    QueryPerformanceCounter(&to);
    if (status != 0 || !lua_toboolean(L, -1)) {
      std::fputs("foregroundbench: the call did not answer two strings\n", stderr);
      return 1;
    }
    lua_pop(L, 1);
    perCall.push_back(secondsOf(from, to) * 1e6 / (callsPerRun + 1));
  }
  std::sort(perCall.begin(), perCall.end());
  std::printf("foreground_app_us %.3f\n", perCall[runs / 2]);
  return 0;
}
