// roadbench.exe: the key's whole road under Wine, from another program's
// SendInput to the test window's key message, read with the high-resolution
// counter; and the idle CPU time and wake-ups of tolvane.exe.
//   roadbench TOLVANE_EXE FLOOR_EXE ACTIVE_LUA SLEEP1_LUA WAIT_LUA WORK_FOLDER KEYS BLOCK IDLE_SECONDS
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
// The waiting script's road (wait) and the floor's of the same kind
// (roadfloor --wait: floor_wait) take turns in the same way, both threads
// asleep until a key comes, none suspended. The spinning three and the
// waiting two run in rounds, each a share of the keys. After the last round
// tolvane.exe runs on with the waiting script and no input, for its CPU time
// and the wake-ups of its script thread and of the whole process.
// Then tolvane.exe runs the sleeping script for its road and, with no input,
// for its CPU time and wake-ups, the CPU time read beside that of a bare loop
// of Sleep(1) over the same seconds: the least any program pays for waking
// every millisecond.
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
#include <map>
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

enum Road { paused, floorRoad, active, sleep1, floorWait, waitRoad, roadCount };
const char* const roadNames[roadCount] = {"paused", "floor", "active", "sleep1", "floor_wait", "wait"};

// What A arrives as: the floor remapper makes it C, tolvane.exe's scripts B.
const WORD arrivingKeys[roadCount] = {'A', 'C', 'B', 'B', 'C', 'B'};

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
  std::wstring tolvaneExe, floorExe, activeLua, sleep1Lua, waitLua, workFolder;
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
// The roads that the running remappers give: floorRoad or floorWait,
// active, sleep1 or waitRoad.
Road floorKind = floorRoad;
Road tolvaneKind = active;
HANDLE floorPoller = NULL;  // the spinning threads, found once each remapper is up; none when they wait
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
  if (on && floorPoller) ResumeThread(floorPoller);
  for (int i = 0; i < 50; ++i) {
    PostThreadMessageW(floorRemapper.dwThreadId, on ? floorHookOn : floorHookOff, 0, 0);
    if (probe(on ? floorKind : paused)) {
      if (!on && floorPoller) SuspendThread(floorPoller);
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
  if (on && tolvanePoller) ResumeThread(tolvanePoller);
  for (int i = 0; i < 3; ++i) {
    if (!toggleConversion()) return false;
    for (int j = 0; j < 10; ++j) {
      if (!probe(on ? tolvaneKind : paused)) continue;
      if (!on && tolvanePoller) SuspendThread(tolvanePoller);
      return true;
    }
  }
  return false;
}

// tolvane.exe in a folder of its own with the script as its main.lua, ready
// once a key arrives remapped. Its hook is installed after its window. The
// last one's window, and so its mutex, are gone first.
bool startTolvane(const std::wstring& script, const std::wstring& name, Road road) {
  pumpUntil([] { return FindWindowW(programName, programName) == NULL; }, 5000);
  tolvaneKind = road;
  const std::wstring folder = settings.workFolder + L"\\" + name;
  CreateDirectoryW(folder.c_str(), NULL);
  if (!CopyFileW(script.c_str(), (folder + L"\\main.lua").c_str(), FALSE)) return false;
  tolvaneMark = processMark("tolvane");
  tolvane = startProcess(settings.tolvaneExe, wide(tolvaneMark), folder);  // the mark is ignored
  if (!pumpUntil([] { return programWindow(tolvane.dwProcessId) != NULL || !isRunning(tolvane); }, 10000))
    return false;
  for (int i = 0; i < 100 && isRunning(tolvane); ++i)
    if (probe(road)) return true;
  return false;
}

// The one road whose remapper's hook is on; paused: neither is.
Road currentRoad = paused;

bool switchRoad(Road road, bool on) {
  return road == floorKind ? setFloorHook(on) : road == tolvaneKind ? setConversion(on) : true;
}

bool leaveRoad() {
  const bool left = switchRoad(currentRoad, false);
  if (left) currentRoad = paused;
  return left;
}

bool takeRoad(Road road) {
  if (road == currentRoad) return true;
  if (!leaveRoad()) return false;
  const bool taken = switchRoad(road, true);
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

// The roads in turns, in blocks of keys, in an order that turns from block
// to block.
bool measureInTurns(const std::vector<Road>& roads, int keys) {
  const int n = static_cast<int>(roads.size());
  for (int block = 0, done = 0; done < keys; ++block, done += settings.block) {
    const int blockKeys = std::min(settings.block, keys - done);
    for (int i = 0; i < n; ++i) {
      const Road road = roads[(block + i) % n];
      if (!takeRoad(road)) return fail("a remapper's hook could not be switched");
      measureKeys(road, blockKeys);
    }
  }
  return true;
}

// paused, floor and active in turns, KEYS keys each; both remappers run
// meanwhile.
bool measureSpinningRoads(int keys) {
  floorKind = floorRoad;
  floorRemapper = startProcess(settings.floorExe, L"", settings.workFolder);
  if (!setFloorHook(true)) return fail("the floor remapper never remapped");
  floorPoller = pollingThread(floorRemapper);
  if (!floorPoller) return fail("the floor remapper's second thread was not found");
  if (!setFloorHook(false)) return fail("the floor remapper's hook could not be removed");
  if (!startTolvane(settings.activeLua, L"active", active))
    return fail("tolvane.exe with active.lua never remapped");
  tolvanePoller = pollingThread(tolvane);
  if (!tolvanePoller) return fail("tolvane.exe's script thread was not found");
  currentRoad = active;
  if (!measureInTurns({paused, floorRoad, active}, keys)) return false;
  endProcess(tolvane);
  endProcess(floorRemapper);
  CloseHandle(tolvanePoller);
  CloseHandle(floorPoller);
  tolvanePoller = floorPoller = NULL;
  currentRoad = paused;
  return true;
}

bool measureSleepingRoad() {
  if (!startTolvane(settings.sleep1Lua, L"sleep1", sleep1))
    return fail("tolvane.exe with sleep1.lua never remapped");
  measureKeys(sleep1, settings.keys);
  return true;
}

// floor_wait and wait in turns, KEYS keys each, both remappers running, as
// the first three; their threads sleep while their hook is off, so none is
// suspended. With keepTolvane, tolvane.exe is left running with its hook on,
// for its idle figures.
bool measureWaitingRoads(int keys, bool keepTolvane) {
  floorKind = floorWait;
  floorRemapper = startProcess(settings.floorExe, L"--wait", settings.workFolder);
  if (!setFloorHook(true)) return fail("the waiting floor remapper never remapped");
  if (!setFloorHook(false)) return fail("the waiting floor remapper's hook could not be removed");
  if (!startTolvane(settings.waitLua, L"wait", waitRoad)) return fail("tolvane.exe with wait.lua never remapped");
  currentRoad = waitRoad;
  if (!measureInTurns({floorWait, waitRoad}, keys) || !takeRoad(waitRoad)) return false;
  endProcess(floorRemapper);
  if (!keepTolvane) {
    endProcess(tolvane);
    currentRoad = paused;
  }
  return true;
}

// tolvane.exe runs one script at a time, so active and wait cannot take
// turns block by block as each does with its floor: the spinning and the
// waiting roads run in rounds instead, each round a share of the keys, so
// that a slow spell of the machine falls on both.
const int rounds = 4;

bool measureRoadsInRounds() {
  for (int round = 0; round < rounds; ++round) {
    const int keys = settings.keys * (round + 1) / rounds - settings.keys * round / rounds;
    if (!measureSpinningRoads(keys) || !measureWaitingRoads(keys, round == rounds - 1)) return false;
  }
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

double percentOfOneCore(double cpuNs, LONGLONG wallTicks) {
  return 100 * cpuNs / (microseconds(wallTicks) * 1000);
}

// Wake-ups are voluntary context switches: each time a thread blocks, on a
// wait, a sleep or a call to the wineserver, it leaves the CPU of its own
// accord and must be woken to go on. Every Windows thread of a Wine process
// is a Linux task of it, all named after the program, so the counts are read
// per task, keyed by its id.
using TaskCounts = std::map<std::wstring, long long>;

TaskCounts voluntarySwitches(const std::wstring& unixProcess) {
  TaskCounts counts;
  forEachFolder(unixProcess + L"\\task", [&](const wchar_t* task) {
    const std::string status = readFile(unixProcess + L"\\task\\" + task + L"\\status");
    const char field[] = "\nvoluntary_ctxt_switches:";
    const size_t at = status.find(field);
    if (at != std::string::npos) counts[task] = std::strtoll(status.c_str() + at + sizeof field - 1, nullptr, 10);
  });
  return counts;
}

long long switchesSince(const TaskCounts& before, const TaskCounts& after, const std::wstring& task) {
  const auto was = before.find(task), is = after.find(task);
  return is == after.end() ? 0 : is->second - (was == before.end() ? 0 : was->second);
}

// The script thread's task. Windows tells the thread (pollingThread: the one
// that tolvane.exe started itself, in its own image), Linux only tasks: the
// bench suspends and resumes the thread again and again, which Wine does
// with a signal to that one task, whose handler blocks on the wineserver
// until the thread is resumed (about three switches a round); so that task,
// and no other, counts at least one voluntary switch a round. What else
// wakes meanwhile, the main thread's timer, comes a few times at most; the
// sleeping script's own wakings only add to its thread's count.
// Checked again after the idle seconds through the script itself: the task
// wakes for keys that it remaps. Empty when no one task answers.
const int identifyingRounds = 20;

std::wstring scriptTask(const std::wstring& unixProcess, HANDLE thread) {
  const TaskCounts before = voluntarySwitches(unixProcess);
  for (int i = 0; i < identifyingRounds; ++i) {
    if (SuspendThread(thread) == DWORD(-1)) return L"";
    Sleep(5);
    ResumeThread(thread);
    Sleep(5);
  }
  const TaskCounts after = voluntarySwitches(unixProcess);
  std::wstring found;
  int candidates = 0;
  for (const auto& entry : after) {
    if (before.count(entry.first) && switchesSince(before, after, entry.first) >= identifyingRounds) {
      found = entry.first;
      ++candidates;
    }
  }
  return candidates == 1 ? found : L"";
}

struct IdleFigures {
  double cpuPercent = -1, scriptWakeupsPerS = -1, processWakeupsPerS = -1, floorLoopCpuPercent = -1;
};

// tolvane.exe with the script of ROAD and no input, for the idle seconds: its
// CPU time as a percentage of one core, and the wake-ups a second of its
// script thread and of all its threads; withLoop, also the CPU time of the
// bare Sleep(1) loop over the same seconds. A thread that ends meanwhile
// takes its count with it (told on standard error); one that starts counts
// from zero. Ends tolvane.exe.
bool measureIdle(Road road, const std::wstring& selfExe, bool withLoop, IdleFigures& figures) {
  const std::string loopMark = processMark("sleep");
  PROCESS_INFORMATION loop = {};
  if (withLoop) loop = startProcess(selfExe, L"--sleep-loop " + wide(loopMark), settings.workFolder);
  const auto failed = [&](const char* what) {
    endProcess(loop);
    return fail(what);
  };
  const std::wstring unixProcess = unixProcessWithMark(tolvaneMark);
  if (unixProcess.empty()) return failed("tolvane.exe was not found in /proc");
  HANDLE thread = pollingThread(tolvane);
  if (!thread) return failed("tolvane.exe's script thread was not found");
  const std::wstring script = scriptTask(unixProcess, thread);
  CloseHandle(thread);
  if (script.empty()) return failed("no one task of tolvane.exe woke for each suspension of its script thread");
  Sleep(1000);  // the identification's wake-ups, the last keys' work and the loop's start are over
  const std::wstring loopUnix = withLoop ? unixProcessWithMark(loopMark) : L"";
  if (withLoop && loopUnix.empty()) return failed("the Sleep(1) loop was not found in /proc");

  const TaskCounts switches0 = voluntarySwitches(unixProcess);
  const double cpu0 = cpuNanoseconds(unixProcess), loop0 = withLoop ? cpuNanoseconds(loopUnix) : 0;
  const LONGLONG t0 = now();
  Sleep(static_cast<DWORD>(settings.idleSeconds) * 1000);
  const TaskCounts switches1 = voluntarySwitches(unixProcess);
  const double cpu1 = cpuNanoseconds(unixProcess), loop1 = withLoop ? cpuNanoseconds(loopUnix) : 0;
  const LONGLONG wall = now() - t0;
  endProcess(loop);

  if (!switches0.count(script) || !switches1.count(script)) return fail("tolvane.exe's script thread ended");
  long long all = 0;
  for (const auto& entry : switches1) all += switchesSince(switches0, switches1, entry.first);
  for (const auto& entry : switches0)
    if (!switches1.count(entry.first))
      std::fprintf(stderr, "roadbench: a thread of tolvane.exe ended while idle\n");
  const double seconds = microseconds(wall) / 1e6;
  figures.cpuPercent = percentOfOneCore(cpu1 - cpu0, wall);
  figures.scriptWakeupsPerS = double(switchesSince(switches0, switches1, script)) / seconds;
  figures.processWakeupsPerS = double(all) / seconds;
  if (withLoop) figures.floorLoopCpuPercent = percentOfOneCore(loop1 - loop0, wall);

  // The task is the one that runs the script: it wakes for the keys of a
  // probe, which arrive remapped.
  if (!probe(road)) return fail("tolvane.exe no longer remapped after the idle seconds");
  if (switchesSince(switches1, voluntarySwitches(unixProcess), script) < 2)
    return fail("the task taken for tolvane.exe's script thread did not wake for the keys it remapped");
  endProcess(tolvane);
  return true;
}

void printFigure(const char* name, double value, int decimals) { std::printf("%s %.*f\n", name, decimals, value); }

void printRoad(Road road) {
  const RoadRecord& r = records[road];
  const std::string name = std::string("road_") + roadNames[road] + "_us_";
  printFigure((name + "p50").c_str(), percentile(r.samples, 0.50), 1);
  printFigure((name + "p99").c_str(), percentile(r.samples, 0.99), 1);
  if (r.strays) std::fprintf(stderr, "roadbench: %s: %u stray key messages\n", roadNames[road], r.strays);
}

double ratio(Road a, Road b, double p) {
  return percentile(records[a].samples, p) / percentile(records[b].samples, p);
}

void printResults(const IdleFigures& idle, const IdleFigures& waiting) {
  for (int road = 0; road < roadCount; ++road) printRoad(static_cast<Road>(road));
  printFigure("road_ratio_p50", ratio(active, floorRoad, 0.50), 2);
  printFigure("road_ratio_p99", ratio(active, floorRoad, 0.99), 2);
  printFigure("road_wait_ratio_p50", ratio(waitRoad, floorWait, 0.50), 2);
  printFigure("road_wait_ratio_p99", ratio(waitRoad, floorWait, 0.99), 2);
  printFigure("road_wait_vs_active_p50", ratio(waitRoad, active, 0.50), 2);
  unsigned lost = 0;
  for (const RoadRecord& r : records) lost += r.lost;
  std::printf("road_samples %zu\n", records[paused].samples.size());
  std::printf("road_lost_events %u\n", lost);
  printFigure("idle_cpu_percent", idle.cpuPercent, 2);
  printFigure("idle_floor_cpu_percent", idle.floorLoopCpuPercent, 2);
  printFigure("idle_script_wakeups_per_s", idle.scriptWakeupsPerS, 1);
  printFigure("idle_process_wakeups_per_s", idle.processWakeupsPerS, 1);
  printFigure("idle_wait_cpu_percent", waiting.cpuPercent, 3);
  printFigure("idle_wait_script_wakeups_per_s", waiting.scriptWakeupsPerS, 2);
  printFigure("idle_wait_process_wakeups_per_s", waiting.processWakeupsPerS, 2);
}

bool readSettings(int argc, wchar_t** argv) {
  if (argc != 10) return false;
  settings.tolvaneExe = windowsPath(argv[1]);
  settings.floorExe = windowsPath(argv[2]);
  settings.activeLua = windowsPath(argv[3]);
  settings.sleep1Lua = windowsPath(argv[4]);
  settings.waitLua = windowsPath(argv[5]);
  settings.workFolder = windowsPath(argv[6]);
  settings.keys = _wtoi(argv[7]);
  settings.block = _wtoi(argv[8]);
  settings.idleSeconds = _wtoi(argv[9]);
  return settings.keys > 0 && settings.block > 0 && settings.idleSeconds > 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--sleep-loop")
    for (;;) Sleep(1);
  if (!readSettings(argc, argv)) {
    std::fprintf(stderr, "usage: roadbench TOLVANE_EXE FLOOR_EXE ACTIVE_LUA SLEEP1_LUA WAIT_LUA WORK_FOLDER KEYS "
                         "BLOCK IDLE_SECONDS\n");
    return 2;
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  counterFrequency = frequency.QuadPart;
  arrivalEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  CreateDirectoryW(settings.workFolder.c_str(), NULL);
  startTestWindow();
  wchar_t selfExe[MAX_PATH];
  GetModuleFileNameW(NULL, selfExe, MAX_PATH);
  IdleFigures idle, waiting;
  const bool measured = measureRoadsInRounds() && measureIdle(waitRoad, selfExe, false, waiting) &&
                        measureSleepingRoad() && measureIdle(sleep1, selfExe, true, idle);
  if (!measured) {
    endProcess(tolvane);
    endProcess(floorRemapper);
    return 1;
  }
  printResults(idle, waiting);
  return 0;
}
