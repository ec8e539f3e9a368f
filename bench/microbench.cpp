// The hot paths of the program, one benchmark each; bench/run takes the
// figures it prints from their medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "capture/key_routes.h"
#include "capture/keyevent.h"
#include "capture/keyqueue.h"
#include "capture/mouse_capture.h"
#include "script/host.h"
#include "tests/doubles/platform_double.h"

namespace {

void resetKeyQueue() {
  ringWriteCount.store(0);
  ringWriteBegun.store(0);
  ringReadCount.store(0);
  std::vector<KeyEvent>().swap(inputArray);
}

// hook_event_ns: what the hook procedure does for a withheld event, the
// clock read aside: the record built and routed into the ring. The inputs
// pass through DoNotOptimize so that nothing is folded at compile time;
// presses and releases alternate, and the reader keeps up.
void hookEvent(benchmark::State& state) {
  resetKeyQueue();
  forgetKeyRoutes();
  openKeyGate();
  uint64_t wParam = 0x100;  // WM_KEYDOWN, then WM_KEYUP
  uint32_t vkCode = 0x41, scanCode = 0x1E, flags = 0, time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wParam);
    benchmark::DoNotOptimize(vkCode);
    benchmark::DoNotOptimize(scanCode);
    benchmark::DoNotOptimize(flags);
    benchmark::DoNotOptimize(routeKeyEvent(keyEventFromHook(wParam, vkCode, scanCode, flags, time)));
    ringReadCount.store(ringWriteCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
    wParam ^= 1;
    ++time;
  }
}
BENCHMARK(hookEvent);

// mouse_move_ns: what the mouse hook procedure does for a move of the
// pointer, the buttons captured: its answer, before CallNextHookEx.
void mouseMove(benchmark::State& state) {
  resetKeyQueue();
  forgetKeyRoutes();
  openKeyGate();
  captureMouseButtons(true);
  uint64_t wParam = 0x0200;  // WM_MOUSEMOVE
  uint32_t mouseData = 0, flags = 0;
  int32_t x = 100, y = 200;
  uintptr_t extraInfo = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wParam);
    benchmark::DoNotOptimize(mouseData);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(flags);
    benchmark::DoNotOptimize(extraInfo);
    benchmark::DoNotOptimize(judgeMouseMessage(wParam, mouseData, x, y, flags, extraInfo));
    ++x;
  }
  captureMouseButtons(false);
}
BENCHMARK(mouseMove);

// drain_event_ns: drains of 16 waiting events each into an array that grows
// from empty to state.range(0) records and is then released, so that its
// growth and release are paid for as often as they happen. The writer's part is only its
// two counters, so that the time is the drain's.
void drainEvent(benchmark::State& state) {
  constexpr uint32_t perDrain = keyEventRingSize;
  const size_t releaseAt = static_cast<size_t>(state.range(0));
  resetKeyQueue();
  for (uint32_t n = 0; n < keyEventRingSize; ++n) pushKeyEvent(KeyEvent{n, n, 0, n});
  drainKeyEventRing();
  for (auto _ : state) {
    const uint32_t written = ringWriteCount.load(std::memory_order_relaxed) + perDrain;
    ringWriteBegun.store(written, std::memory_order_relaxed);
    ringWriteCount.store(written, std::memory_order_release);
    drainKeyEventRing();
    if (inputArray.size() >= releaseAt) std::vector<KeyEvent>().swap(inputArray);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perDrain);
}
// A script that erases what it reads keeps the array to a few records; 4096
// is far beyond that. A million is a script that never erases.
BENCHMARK(drainEvent)->Arg(4096)->Arg(1 << 20);

int emptyFunction(lua_State*) { return 0; }

// The two sides of a ratio, run in pairs, the order swapped from one pair to
// the next: a slow moment of a shared machine falls on both sides of a pair.
// The figure is the median of the pairs' ratios.
template <typename Run>
void pairedRatio(benchmark::State& state, Run numerator, Run denominator) {
  using clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  bool swapped = false;
  for (auto _ : state) {
    clock::duration times[2];
    for (int side : {swapped ? 1 : 0, swapped ? 0 : 1}) {
      const clock::time_point start = clock::now();
      (side == 0 ? numerator : denominator)();
      times[side] = clock::now() - start;
    }
    ratios.push_back(std::chrono::duration<double>(times[0]) / std::chrono::duration<double>(times[1]));
    swapped = !swapped;
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// api_call_ratio: the same Lua loop, 1000 calls of a global C function,
// once for tolv_inputArray_size and once for an empty function registered
// the same way.
void apiCallRatio(benchmark::State& state) {
  resetKeyQueue();
  lua_State* L = newScriptState();
  lua_register(L, "emptyFunction", emptyFunction);
  if (luaL_dostring(L, "function sizeLoop() for i = 1, 1000 do tolv_inputArray_size() end end\n"
                       "function emptyLoop() for i = 1, 1000 do emptyFunction() end end") != 0)
    std::abort();
  const auto loop = [L](const char* name) {
    return [L, name] {
      lua_getfield(L, LUA_GLOBALSINDEX, name);
      if (lua_pcall(L, 0, 0, 0) != 0) std::abort();
    };
  };
  pairedRatio<std::function<void()>>(state, loop("sizeLoop"), loop("emptyLoop"));
  lua_close(L);
}
BENCHMARK(apiCallRatio);

// host_call_ratio: a script whose main ends the run after 100000 calls, run
// by the host itself and by a bare loop of lua_getfield and lua_pcall on the
// same main. Both make a state and run the chunk the same way and abandon
// the state, as the host does; the calls dwarf that.
const char* mainScript() {
  static const std::string path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tolvane-bench-main.lua";
    std::ofstream(file) << "local left = 100000\n"
                           "function main() left = left - 1 if left < 0 then error('done') end end\n";
    return file.string();
  }();
  return path.c_str();
}

// The run ends in the box of a failed main: its fixed text, then the
// script's own error below it, whatever the chunk is named.
bool endedAtMainsError(const std::u16string& box) {
  const std::u16string head = failureBoxText(mainFailureText, "") + u"\n\n";
  const std::u16string tail = u":2: done";
  return box.size() > head.size() + tail.size() && box.starts_with(head) && box.ends_with(tail);
}

void hostRun() {
  runScriptHost(mainScript());
  if (doubleFailures.size() != 1 || !endedAtMainsError(doubleFailures[0])) {
    std::fprintf(stderr, "hostCallRatio: the host's run did not end at main's error('done'): %zu boxes\n",
                 doubleFailures.size());
    std::abort();
  }
  doubleFailures.clear();
}

void bareRun() {
  lua_State* L = newScriptState();
  if (luaL_loadfile(L, mainScript()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) std::abort();
  for (;;) {
    lua_getfield(L, LUA_GLOBALSINDEX, "main");
    if (lua_pcall(L, 0, 0, 0) != 0) break;
  }
}

void hostCallRatio(benchmark::State& state) { pairedRatio<void (*)()>(state, hostRun, bareRun); }
BENCHMARK(hostCallRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
