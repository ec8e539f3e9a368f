// roadfloor.exe: the least that a remapper of this design can do, the floor
// of the key's road. A low-level hook hands each event to a second thread,
// which sends the replacement with SendInput behind a flag: A becomes C (not
// B, as in tolvane.exe's scripts, so that the bench can tell who remapped),
// every other key goes on as itself. No script, no queue. As in tolvane.exe, the
// hook passes an event only while the flag is raised and the event carries
// the mark of our own: an event of another program that comes meanwhile (the
// bench's next, sent as soon as the last arrived) is still withheld.
//   roadfloor          the second thread spins, as a script whose main never
//                      sleeps
//   roadfloor --wait   it sleeps on an auto-reset event that the hook sets
//                      while it waits, as a script that waits for input does

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "tests/support/input.h"

static HHOOK hook = NULL;
static std::atomic<bool> sending{false};
static const ULONG_PTR ownMark = 0x526F6164;  // "Road"

// One slot is enough: the bench sends one event and waits for its arrival
// before the next. The event is a virtual-key code, 0x10000 set for a release.
static std::atomic<uint32_t> slot{0};
static std::atomic<uint32_t> written{0};

// The waiting thread's event and flag. The count's store and the flag are a
// store-buffer pair, as in tolvane.exe's queue: with both sequentially
// consistent, either the hook sees the flag and sets the event, or the
// thread sees the count before it blocks.
static HANDLE inputEvent = NULL;
static std::atomic<bool> waiting{false};

static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam) {
  const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (code < 0 || (sending.load(std::memory_order_relaxed) && key->dwExtraInfo == ownMark))
    return CallNextHookEx(hook, code, wParam, lParam);
  slot.store(key->vkCode | ((key->flags & LLKHF_UP) ? 0x10000u : 0u), std::memory_order_relaxed);
  written.store(written.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
  if (waiting.load(std::memory_order_seq_cst)) SetEvent(inputEvent);
  return 1;  // withheld: the second thread sends what takes its place
}

static void sendReplacement(uint32_t event) {
  const WORD vk = static_cast<WORD>(event & 0xFFFF);
  sending.store(true, std::memory_order_relaxed);
  // Returns after the hook let it pass.
  sendKey(vk == 'A' ? 'C' : vk, 0, (event & 0x10000) ? KEYEVENTF_KEYUP : 0, ownMark);
  sending.store(false, std::memory_order_relaxed);
}

// Polls without pause, as a script whose main never sleeps does.
static DWORD WINAPI senderThread(LPVOID) {
  uint32_t read = 0;
  for (;;) {
    const uint32_t n = written.load(std::memory_order_acquire);
    if (n == read) continue;
    read = n;
    sendReplacement(slot.load(std::memory_order_relaxed));
  }
}

// Sleeps until the hook has written, as tolv_waitInput does.
static DWORD WINAPI waitingSenderThread(LPVOID) {
  uint32_t read = 0;
  for (;;) {
    const uint32_t n = written.load(std::memory_order_acquire);
    if (n == read) {
      waiting.store(true, std::memory_order_seq_cst);
      if (written.load(std::memory_order_seq_cst) == read) WaitForSingleObject(inputEvent, INFINITE);
      waiting.store(false, std::memory_order_relaxed);
      continue;
    }
    read = n;
    sendReplacement(slot.load(std::memory_order_relaxed));
  }
}

// The bench turns the hook off and on with thread messages, so that this
// road and the others take turns while both remappers run. Off, the hook is
// removed, not idle: an idle hook would still cost a call.
const UINT hookOnMessage = WM_APP + 1;
const UINT hookOffMessage = WM_APP + 2;

static void hookOn(HINSTANCE instance) {
  if (!hook) hook = SetWindowsHookExW(WH_KEYBOARD_LL, hookProc, instance, 0);
}

static void hookOff() {
  if (hook) UnhookWindowsHookEx(hook);
  hook = NULL;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const bool waits = lstrcmpA(commandLine, "--wait") == 0;
  inputEvent = CreateEventW(NULL, FALSE, FALSE, NULL);
  CreateThread(NULL, 0, waits ? waitingSenderThread : senderThread, NULL, 0, NULL);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {  // the hook runs in here
    if (msg.message == hookOnMessage) hookOn(instance);
    if (msg.message == hookOffMessage) hookOff();
    DispatchMessageW(&msg);
  }
  return 0;
}
