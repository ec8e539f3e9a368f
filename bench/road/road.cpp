// roadbench.exe: the key's whole road under Wine, from another program's
// SendInput to the test window's key message, read with the high-resolution
// counter; and the idle CPU time of tolvane.exe.
//   roadbench TOLVANE_EXE FLOOR_EXE ACTIVE_LUA SLEEP1_LUA WORK_FOLDER KEYS BLOCK IDLE_SECONDS
// with the files and the folder as Unix paths.
// Every key is a press and a release, each a sample, sent one at a time: the
// next leaves when the last has arrived. The system's own road (paused), the
// floor remapper's and tolvane.exe's (active) take turns in blocks of BLOCK
// keys, in an order that turns from block to block, so that the machine's
// noise falls on all three alike: both remappers run throughout, and the
// bench switches their hooks off and on (tolvane.exe through its tray menu).
// The thread that polls for events, tolvane.exe's script thread or the
// floor's second thread, spins; it is suspended while its remapper is off,
// so that one spins at a time, as when a user runs one remapper.
// Then tolvane.exe runs the sleeping script for its road and, with no input,
// for its CPU time, read beside that of a bare loop of Sleep(1) over the same
// seconds: the least any program pays for waking every millisecond.
// Prints each figure as "NAME VALUE"; what went wrong goes to standard error.
// Only timings and counts are kept.
//   roadbench --sleep-loop MARK   that bare loop

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/texts.h"
#include "tests/support/files.h"
#include "tests/support/input.h"
#include "tests/support/process.h"
#include "tests/support/program.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"

namespace {

enum Road { paused, floorRoad, active, sleep1, roadCount };
const char* const roadNames[roadCount] = {"paused", "floor", "active", "sleep1"};

// What A arrives as: the floor remapper makes it C, tolvane.exe's scripts B.
const WORD arrivingKeys[roadCount] = {'A', 'C', 'B', 'B'};

const UINT focusMessage = WM_APP + 1;  // the window thread takes the foreground
const DWORD arrivalTimeoutMs = 1000;
const DWORD probeTimeoutMs = 200;

// roadfloor.exe's thread messages.
const UINT floorHookOn = WM_APP + 1;
const UINT floorHookOff = WM_APP + 2;

// The test window's side, written on its thread and read on the sender's.
HWND testWindow = NULL;
HANDLE arrivalEvent = NULL;
std::atomic<UINT> wantedMessage{0};
std::atomic<WPARAM> wantedKey{0};
std::atomic<LONGLONG> arrivedAt{0};
std::atomic<unsigned> strayKeys{0};

LONGLONG counterFrequency = 1;

struct Settings {
  std::wstring tolvaneExe, floorExe, activeLua, sleep1Lua, workFolder;
  int keys = 0, block = 0, idleSeconds = 0;
};
Settings settings;

LONGLONG now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double microseconds(LONGLONG ticks) { return double(ticks) * 1e6 / double(counterFrequency); }

// The counter is read first, before anything else the message costs.
LRESULT onKeyMessage(UINT message, WPARAM wParam) {
  const LONGLONG t = now();
  UINT wanted = message;
  if (wParam == wantedKey.load() && wantedMessage.compare_exchange_strong(wanted, 0)) {
    arrivedAt.store(t);
    SetEvent(arrivalEvent);
  } else {
    strayKeys.fetch_add(1);
  }
  return 0;  // no default handling: nothing else runs for the key
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return onKeyMessage(message, wParam);
    case focusMessage:
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

DWORD WINAPI windowThread(LPVOID ready) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.lpszClassName = L"TolvaneRoadBench";
  RegisterClassExW(&wc);
  testWindow = CreateWindowExW(0, wc.lpszClassName, L"Tolvane road bench", WS_POPUP | WS_BORDER | WS_VISIBLE, 100,
                               100, 300, 200, NULL, NULL, wc.hInstance, NULL);
  SetEvent(static_cast<HANDLE>(ready));
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);  // no WM_CHAR wanted
  return 0;
}

void startTestWindow() {
  HANDLE ready = CreateEventW(NULL, TRUE, FALSE, NULL);
  CloseHandle(CreateThread(NULL, 0, windowThread, ready, 0, NULL));
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
}

// A started remapper, or its menu, leaves no window in the foreground.
bool focusTestWindow() {
  if (GetForegroundWindow() == testWindow) return true;
  PostMessageW(testWindow, focusMessage, 0, 0);
  return pumpUntil([] { return GetForegroundWindow() == testWindow; }, 2000);
}

// Sends one event of A and waits for the key message that it becomes; gives
// the road in microseconds, or a negative number when nothing came in time.
double roadOfOneKey(bool up, WORD arrivingVk, DWORD timeoutMs) {
  focusTestWindow();
  ResetEvent(arrivalEvent);
  wantedKey.store(arrivingVk);
  wantedMessage.store(up ? WM_KEYUP : WM_KEYDOWN);
  const LONGLONG sent = now();
  sendKey('A', 0, up ? KEYEVENTF_KEYUP : 0);
  const bool arrived = WaitForSingleObject(arrivalEvent, timeoutMs) == WAIT_OBJECT_0;
  wantedMessage.store(0);
  return arrived ? microseconds(arrivedAt.load() - sent) : -1.0;
}

// Whether a key now takes the road, as what it arrives as tells.
bool probe(Road road) {
  const bool down = roadOfOneKey(false, arrivingKeys[road], probeTimeoutMs) >= 0;
  const bool up = roadOfOneKey(true, arrivingKeys[road], probeTimeoutMs) >= 0;
  return down && up;
}

// Late arrivals of the probes land before the first sample, not in it.
void settleAfterProbes() {
  Sleep(50);
  strayKeys.store(0);
}

// Marks a process's command line, so that it can be found in /proc; unique
// to this run, as other Wine sessions may run on the machine.
std::string processMark(const char* what) {
  return std::string("roadbench-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(now()) + "-end";
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

PROCESS_INFORMATION floorRemapper = {};
PROCESS_INFORMATION tolvane = {};
std::string tolvaneMark;
HANDLE floorPoller = NULL;  // the spinning threads, found once each remapper is up
HANDLE tolvanePoller = NULL;

bool startsInside(HANDLE thread, const MODULEENTRY32W& exe) {
  void* start = nullptr;
  NtQueryInformationThread(thread, ThreadQuerySetWin32StartAddress, &start, sizeof start, NULL);
  return start >= exe.modBaseAddr && start < exe.modBaseAddr + exe.modBaseSize;
}

// The thread that the program started itself: it starts in the program's own
// image, as the first thread does, and the system's threads do not.
HANDLE pollingThread(const PROCESS_INFORMATION& process) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPTHREAD, process.dwProcessId);
  MODULEENTRY32W exe = {};
  exe.dwSize = sizeof exe;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  HANDLE found = NULL;
  if (Module32FirstW(snapshot, &exe) && Thread32First(snapshot, &entry)) {
    do {
      if (entry.th32OwnerProcessID != process.dwProcessId || entry.th32ThreadID == process.dwThreadId) continue;
      HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
      if (thread && !found && startsInside(thread, exe))
        found = thread;
      else if (thread)
        CloseHandle(thread);
    } while (Thread32Next(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return found;
}

// The thread's queue may not exist yet: the probe tells, and the message is
// posted again.
bool setFloorHook(bool on) {
  if (on) ResumeThread(floorPoller);
  for (int i = 0; i < 50; ++i) {
    PostThreadMessageW(floorRemapper.dwThreadId, on ? floorHookOn : floorHookOff, 0, 0);
    if (probe(on ? floorRoad : paused)) {
      if (!on) SuspendThread(floorPoller);
      return true;
    }
    if (!isRunning(floorRemapper)) return false;
  }
  return false;
}

HWND tolvaneMenu() { return programMenu(tolvane.dwProcessId); }

// The pause item of the tray menu, opened as a click on the icon opens it.
bool toggleConversion() {
  postTrayCallback(programWindow(tolvane.dwProcessId), WM_LBUTTONDOWN);
  if (!pumpUntil([] { return tolvaneMenu() != NULL; }, 5000)) return false;
  chooseMenuItem(tolvaneMenu(), pauseItem);
  return pumpUntil([] { return tolvaneMenu() == NULL; }, 5000);
}

// The menu closes before the command is carried out: the probes wait for
// it. A toggle is tried again only when the state never came.
bool setConversion(bool on) {
  if (on) ResumeThread(tolvanePoller);
  for (int i = 0; i < 3; ++i) {
    if (!toggleConversion()) return false;
    for (int j = 0; j < 10; ++j) {
      if (!probe(on ? active : paused)) continue;
      if (!on) SuspendThread(tolvanePoller);
      return true;
    }
  }
  return false;
}

// tolvane.exe in a folder of its own with the script as its main.lua, ready
// once a key arrives remapped. Its hook is installed after its window.
bool startTolvane(const std::wstring& script, const std::wstring& name) {
  const std::wstring folder = settings.workFolder + L"\\" + name;
  CreateDirectoryW(folder.c_str(), NULL);
  if (!CopyFileW(script.c_str(), (folder + L"\\main.lua").c_str(), FALSE)) return false;
  tolvaneMark = processMark("tolvane");
  tolvane = startProcess(settings.tolvaneExe, wide(tolvaneMark), folder);  // the mark is ignored
  if (!pumpUntil([] { return programWindow(tolvane.dwProcessId) != NULL || !isRunning(tolvane); }, 10000))
    return false;
  for (int i = 0; i < 100 && isRunning(tolvane); ++i)
    if (probe(active)) return true;
  return false;
}

// The one road whose remapper's hook is on; paused: neither is.
Road currentRoad = paused;

bool leaveRoad() {
  const bool left = currentRoad == floorRoad ? setFloorHook(false)
                    : currentRoad == active  ? setConversion(false)
                                             : true;
  if (left) currentRoad = paused;
  return left;
}

bool takeRoad(Road road) {
  if (road == currentRoad) return true;
  if (!leaveRoad()) return false;
  const bool taken = road == floorRoad ? setFloorHook(true) : road == active ? setConversion(true) : true;
  if (taken) currentRoad = road;
  return taken;
}

struct RoadRecord {
  std::vector<double> samples;
  unsigned lost = 0, strays = 0;
};
RoadRecord records[roadCount];

void measureKeys(Road road, int keys) {
  settleAfterProbes();
  RoadRecord& record = records[road];
  for (int i = 0; i < keys; ++i) {
    for (bool up : {false, true}) {
      const double us = roadOfOneKey(up, arrivingKeys[road], arrivalTimeoutMs);
      if (us >= 0)
        record.samples.push_back(us);
      else
        ++record.lost;
    }
  }
  record.strays += strayKeys.load();
}

bool fail(const char* what) {
  std::fprintf(stderr, "roadbench: %s\n", what);
  return false;
}

// paused, floor and active in turns; both remappers run meanwhile.
bool measureThreeRoads() {
  floorRemapper = startProcess(settings.floorExe, L"", settings.workFolder);
  if (!setFloorHook(true)) return fail("the floor remapper never remapped");
  floorPoller = pollingThread(floorRemapper);
  if (!floorPoller) return fail("the floor remapper's second thread was not found");
  if (!setFloorHook(false)) return fail("the floor remapper's hook could not be removed");
  if (!startTolvane(settings.activeLua, L"active")) return fail("tolvane.exe with active.lua never remapped");
  tolvanePoller = pollingThread(tolvane);
  if (!tolvanePoller) return fail("tolvane.exe's script thread was not found");
  currentRoad = active;
  const Road roads[] = {paused, floorRoad, active};
  for (int block = 0, done = 0; done < settings.keys; ++block, done += settings.block) {
    const int keys = std::min(settings.block, settings.keys - done);
    for (int i = 0; i < 3; ++i) {
      const Road road = roads[(block + i) % 3];
      if (!takeRoad(road)) return fail("a remapper's hook could not be switched");
      measureKeys(road, keys);
    }
  }
  endProcess(tolvane);
  endProcess(floorRemapper);
  CloseHandle(tolvanePoller);
  CloseHandle(floorPoller);
  return true;
}

bool measureSleepingRoad() {
  // The last one's window, and so its mutex, are gone.
  pumpUntil([] { return FindWindowW(programName, programName) == NULL; }, 5000);
  if (!startTolvane(settings.sleep1Lua, L"sleep1")) return fail("tolvane.exe with sleep1.lua never remapped");
  measureKeys(sleep1, settings.keys);
  return true;
}

// Nearest rank: the smallest sample with at least p of all at or below it.
double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return NAN;
  std::sort(samples.begin(), samples.end());
  size_t rank = static_cast<size_t>(std::ceil(p * double(samples.size())));
  return samples[std::max<size_t>(rank, 1) - 1];
}

// Wine gives no CPU times of another process, so they are read from Linux
// (Wine's Z: drive): the process is found by a mark in its command line, and
// its threads' times are summed in ns.

template <typename F>
void forEachFolder(const std::wstring& parent, F f) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((parent + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.') f(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::wstring unixProcessWithMark(const std::string& mark) {
  const std::wstring processes = windowsPath(L"/proc");
  std::wstring result;
  forEachFolder(processes, [&](const wchar_t* name) {
    const std::wstring process = processes + L"\\" + name;
    if (result.empty() && name[0] >= L'0' && name[0] <= L'9' &&
        readFile(process + L"\\cmdline").find(mark) != std::string::npos)
      result = process;
  });
  return result;
}

double cpuNanoseconds(const std::wstring& unixProcess) {
  double total = 0;
  forEachFolder(unixProcess + L"\\task", [&](const wchar_t* thread) {
    total += std::strtod(readFile(unixProcess + L"\\task\\" + thread + L"\\schedstat").c_str(), nullptr);
  });
  return total;
}

double percentOfOneCore(double cpuNs, LONGLONG wallTicks) { return 100 * cpuNs / (microseconds(wallTicks) * 1000); }

struct IdleFigures {
  double tolvane = -1, floorLoop = -1;  // negative: not read
};

// CPU time of tolvane.exe (the sleeping script, no input) and of the bare
// Sleep(1) loop over the same seconds, as percentages of one core.
IdleFigures measureIdleCpu(const std::wstring& selfExe) {
  const std::string loopMark = processMark("sleep");
  PROCESS_INFORMATION loop = startProcess(selfExe, L"--sleep-loop " + wide(loopMark), settings.workFolder);
  Sleep(1000);  // the last keys' work, and the loop's start, are over
  const std::wstring tolvaneUnix = unixProcessWithMark(tolvaneMark);
  const std::wstring loopUnix = unixProcessWithMark(loopMark);
  IdleFigures figures;
  if (!tolvaneUnix.empty() && !loopUnix.empty()) {
    const double tolvane0 = cpuNanoseconds(tolvaneUnix), loop0 = cpuNanoseconds(loopUnix);
    const LONGLONG t0 = now();
    Sleep(static_cast<DWORD>(settings.idleSeconds) * 1000);
    const double tolvane1 = cpuNanoseconds(tolvaneUnix), loop1 = cpuNanoseconds(loopUnix);
    const LONGLONG wall = now() - t0;
    figures.tolvane = percentOfOneCore(tolvane1 - tolvane0, wall);
    figures.floorLoop = percentOfOneCore(loop1 - loop0, wall);
  } else {
    fail("the idle processes were not found in /proc");
  }
  endProcess(loop);
  endProcess(tolvane);
  return figures;
}

void printFigure(const char* name, double value, int decimals) { std::printf("%s %.*f\n", name, decimals, value); }

void printRoad(Road road) {
  const RoadRecord& r = records[road];
  const std::string name = std::string("road_") + roadNames[road] + "_us_";
  printFigure((name + "p50").c_str(), percentile(r.samples, 0.50), 1);
  printFigure((name + "p99").c_str(), percentile(r.samples, 0.99), 1);
  if (r.strays) std::fprintf(stderr, "roadbench: %s: %u stray key messages\n", roadNames[road], r.strays);
}

void printResults(const IdleFigures& idle) {
  for (int road = 0; road < roadCount; ++road) printRoad(static_cast<Road>(road));
  const RoadRecord& a = records[active];
  const RoadRecord& f = records[floorRoad];
  printFigure("road_ratio_p50", percentile(a.samples, 0.50) / percentile(f.samples, 0.50), 2);
  printFigure("road_ratio_p99", percentile(a.samples, 0.99) / percentile(f.samples, 0.99), 2);
  unsigned lost = 0;
  for (const RoadRecord& r : records) lost += r.lost;
  std::printf("road_samples %zu\n", records[paused].samples.size());
  std::printf("road_lost_events %u\n", lost);
  printFigure("idle_cpu_percent", idle.tolvane, 2);
  printFigure("idle_floor_cpu_percent", idle.floorLoop, 2);
}

bool readSettings(int argc, wchar_t** argv) {
  if (argc != 9) return false;
  settings.tolvaneExe = windowsPath(argv[1]);
  settings.floorExe = windowsPath(argv[2]);
  settings.activeLua = windowsPath(argv[3]);
  settings.sleep1Lua = windowsPath(argv[4]);
  settings.workFolder = windowsPath(argv[5]);
  settings.keys = _wtoi(argv[6]);
  settings.block = _wtoi(argv[7]);
  settings.idleSeconds = _wtoi(argv[8]);
  return settings.keys > 0 && settings.block > 0 && settings.idleSeconds > 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--sleep-loop")
    for (;;) Sleep(1);
  if (!readSettings(argc, argv)) {
    std::fprintf(stderr,
                 "usage: roadbench TOLVANE_EXE FLOOR_EXE ACTIVE_LUA SLEEP1_LUA WORK_FOLDER KEYS BLOCK "
                 "IDLE_SECONDS\n");
    return 2;
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  counterFrequency = frequency.QuadPart;
  arrivalEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  CreateDirectoryW(settings.workFolder.c_str(), NULL);
  startTestWindow();
  const bool measured = measureThreeRoads() && measureSleepingRoad();
  if (!measured) {
    endProcess(tolvane);
    endProcess(floorRemapper);
    return 1;
  }
  wchar_t selfExe[MAX_PATH];
  GetModuleFileNameW(NULL, selfExe, MAX_PATH);
  printResults(measureIdleCpu(selfExe));
  return 0;
}
