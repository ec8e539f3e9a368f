// The watch of main.lua's folder, the compile of a saved script and its
// handover to the script thread.

#include "script/reload.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

extern "C" {
#include <lauxlib.h>
}

#include "capture/keyqueue.h"
#include "platform/platform.h"
#include "script/debug_print.h"
#include "script/host.h"
#include "script/main_file.h"
#include "script/stop.h"

namespace {

// The compiled script waiting for the script thread, and the stop request,
// changed together under the lock by the watch (which puts a state and
// raises the request) and by the script thread (which takes the state and
// lowers it): a state put is always taken by the stop it requested.
CRITICAL_SECTION handover;
lua_State* pendingState = nullptr;

std::string watchedFile;  // as given, for the compile
std::wstring watchedFolder;

}  // namespace

lua_State* newProgramState() {
  lua_State* L = newScriptState();
  if (!L) return nullptr;
  replacePrint(L, platformDebugOutput);
  watchForStop(L);
  return L;
}

// The state, if any, that the script thread has not taken yet is closed: the
// newer save replaces it.
static void handOver(lua_State* L) {
  EnterCriticalSection(&handover);
  lua_State* replaced = pendingState;
  pendingState = L;
  scriptStopRequested.store(true);
  platformWakeSleeper();
  LeaveCriticalSection(&handover);
  platformWakeInputWaiter();
  closeEndedScriptState(replaced);
}

static lua_State* takePendingState() {
  EnterCriticalSection(&handover);
  platformRearmSleeper();
  lua_State* L = pendingState;
  pendingState = nullptr;
  scriptStopRequested.store(false);
  LeaveCriticalSection(&handover);
  return L;
}

lua_State* waitForReloadedState() {
  for (;;) {
    if (lua_State* L = takePendingState()) return L;
    platformSleep(platformWaitForever);  // until a handover wakes it
  }
}

// Compiled in the watch's thread: the script thread goes on meanwhile.
static void compileSavedScript() {
  lua_State* L = newProgramState();
  if (!L) {
    showBoxAside(AsideBox::reload, failureBoxText(reloadFailureText, "not enough memory").c_str());
    return;
  }
  if (loadMainFile(L, watchedFile.c_str()) != 0) {
    const char* message = lua_tostring(L, -1);
    showBoxAside(AsideBox::reload, failureBoxText(reloadFailureText, message ? message : "").c_str());
    closeEndedScriptState(L);
    return;
  }
  handOver(L);
}

static bool isLuaFile(std::wstring_view name) {
  return name.size() >= 4 &&
         CompareStringOrdinal(name.data() + name.size() - 4, 4, L".lua", 4, TRUE) == CSTR_EQUAL;
}

namespace {

// One outstanding read of the folder's changes: the names of files written,
// made, removed and renamed (both names of a rename).
struct FolderWatch {
  HANDLE folder;
  OVERLAPPED overlapped;
  alignas(DWORD) BYTE buffer[16384];
  bool reading;
};

bool startRead(FolderWatch& watch) {
  const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
  watch.reading = ReadDirectoryChangesW(watch.folder, watch.buffer, sizeof watch.buffer, FALSE, filter, NULL,
                                        &watch.overlapped, NULL);
  return watch.reading;
}

// A read that found no room for its names (bytes 0) may have missed a .lua
// file: it counts as one.
bool namesLuaFile(const FolderWatch& watch, DWORD bytes) {
  if (bytes == 0) return true;
  const BYTE* entry = watch.buffer;
  for (;;) {
    const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(entry);
    if (isLuaFile(std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t)))) return true;
    if (info->NextEntryOffset == 0) return false;
    entry += info->NextEntryOffset;
  }
}

// Whether a .lua file of the folder changed within the time; an unfinished
// read stays outstanding for the next call.
bool luaFileChanged(FolderWatch& watch, DWORD timeout) {
  const DWORD began = GetTickCount();
  for (;;) {
    if (!watch.reading && !startRead(watch)) return false;
    DWORD left = INFINITE;
    if (timeout != INFINITE) {
      const DWORD waited = GetTickCount() - began;
      if (waited >= timeout) return false;
      left = timeout - waited;
    }
    if (WaitForSingleObject(watch.overlapped.hEvent, left) != WAIT_OBJECT_0) return false;
    DWORD bytes = 0;
    const BOOL done = GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, FALSE);
    watch.reading = false;
    if (!done || namesLuaFile(watch, bytes)) return true;
  }
}

DWORD WINAPI watchScriptFolder(LPVOID parameter) {
  FolderWatch& watch = *static_cast<FolderWatch*>(parameter);
  for (;;) {
    if (!luaFileChanged(watch, INFINITE)) {
      if (!watch.reading) return 0;  // the folder can no longer be read
      continue;
    }
    while (luaFileChanged(watch, reloadSettleTime)) {
    }
    compileSavedScript();
  }
}

}  // namespace

bool startScriptWatch(const char* fileName) {
  InitializeCriticalSection(&handover);
  watchedFile = fileName;
  wchar_t path[MAX_PATH * 4];
  wchar_t* name = nullptr;
  wchar_t wide[MAX_PATH * 4];  // the name is UTF-8
  if (!MultiByteToWideChar(CP_UTF8, 0, fileName, -1, wide, ARRAYSIZE(wide))) return false;
  const DWORD length = GetFullPathNameW(wide, ARRAYSIZE(path), path, &name);
  if (length == 0 || length >= ARRAYSIZE(path) || !name) return false;
  watchedFolder.assign(path, name);
  auto* watch = new FolderWatch{};  // lives as long as the process
  watch->folder = CreateFileW(watchedFolder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, NULL);
  if (watch->folder == INVALID_HANDLE_VALUE) return false;
  watch->overlapped.hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (!watch->overlapped.hEvent || !startRead(*watch)) return false;
  HANDLE thread = CreateThread(NULL, 0, watchScriptFolder, watch, 0, NULL);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

namespace {

std::atomic<bool> boxOpen[2] = {false, false};

struct AsideText {
  std::atomic<bool>* open;
  std::u16string text;
};

DWORD WINAPI showAside(LPVOID parameter) {
  auto* aside = static_cast<AsideText*>(parameter);
  platformShowFailure(aside->text.c_str());
  aside->open->store(false);
  delete aside;
  return 0;
}

}  // namespace

void showBoxAside(AsideBox kind, const char16_t* text) {
  std::atomic<bool>& open = boxOpen[static_cast<int>(kind)];
  if (open.exchange(true)) return;
  auto* aside = new AsideText{&open, text};
  HANDLE thread = CreateThread(NULL, 0, showAside, aside, 0, NULL);
  if (thread) {
    CloseHandle(thread);
    return;
  }
  delete aside;
  open.store(false);
}
