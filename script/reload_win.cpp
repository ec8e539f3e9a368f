// The watch of main.lua's folder and of the files the script loaded from
// elsewhere, the compile of a saved script and its handover to the script
// thread, and the boxes aside.

#include "script/reload.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "capture/key_routes.h"
#include "capture/keyqueue.h"
#include "platform/platform.h"
#include "script/debug_print.h"
#include "script/files.h"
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
HANDLE stateTaken = NULL;  // set as the script thread takes a state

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
  if (L) SetEvent(stateTaken);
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
  ResetEvent(stateTaken);
  handOver(L);
  // A script inside a call that no stop reaches takes the new one when the
  // call returns: the user is told meanwhile, and the box closes as the new
  // script runs.
  if (WaitForSingleObject(stateTaken, scriptBusyTime) == WAIT_TIMEOUT)
    showBoxAside(AsideBox::reload, reloadWaitsText);
}

static bool isLuaFile(std::wstring_view name) {
  return name.size() >= 4 &&
         CompareStringOrdinal(name.data() + name.size() - 4, 4, L".lua", 4, TRUE) == CSTR_EQUAL;
}

static bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// A UTF-8 name as a full path: its folder, with the separator, and its name.
static bool fullPath(const char* name, std::wstring& folder, std::wstring& file) {
  wchar_t wide[MAX_PATH * 4];
  wchar_t path[MAX_PATH * 4];
  wchar_t* part = nullptr;
  if (!MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, ARRAYSIZE(wide))) return false;
  const DWORD length = GetFullPathNameW(wide, ARRAYSIZE(path), path, &part);
  if (length == 0 || length >= ARRAYSIZE(path) || !part) return false;
  folder.assign(path, part);
  file = part;
  return true;
}

namespace {

// One outstanding read of a folder's changes: the names of files written,
// made, removed and renamed (both names of a rename). main.lua's folder
// counts a change of any .lua file of its own; another folder, only one of
// the files the script loaded from it.
struct FolderWatch {
  HANDLE folder;
  OVERLAPPED overlapped;
  alignas(DWORD) BYTE buffer[16384];
  bool reading;
  bool mainFolder;
  std::wstring path;  // with its separator
};

// The files the script loaded from other folders than main.lua's, added by
// the loaders' thread (script/files.h) and read by the watch, under the lock;
// the folders not watched yet wait in newFolders, and foldersAdded wakes the
// watch to take them.
CRITICAL_SECTION loadedLock;
std::vector<std::wstring> loadedFiles;  // full paths
std::vector<std::wstring> newFolders;
HANDLE foldersAdded = NULL;
std::vector<FolderWatch*> watches;  // the watch thread's; main.lua's folder first

constexpr size_t watchedFolderLimit = MAXIMUM_WAIT_OBJECTS - 1;  // one wait takes them all

bool startRead(FolderWatch& watch) {
  const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
  watch.reading = ReadDirectoryChangesW(watch.folder, watch.buffer, sizeof watch.buffer, FALSE, filter, NULL,
                                        &watch.overlapped, NULL);
  return watch.reading;
}

FolderWatch* openWatch(const std::wstring& path, bool mainFolder) {
  HANDLE folder =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, NULL);
  if (folder == INVALID_HANDLE_VALUE) return nullptr;
  auto* watch = new FolderWatch{};  // lives as long as the process
  watch->folder = folder;
  watch->mainFolder = mainFolder;
  watch->path = path;
  watch->overlapped.hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (!watch->overlapped.hEvent || !startRead(*watch)) {
    if (watch->overlapped.hEvent) CloseHandle(watch->overlapped.hEvent);
    CloseHandle(folder);
    delete watch;
    return nullptr;
  }
  return watch;
}

void noteLoadedFile(const char* name) {
  std::wstring folder, file;
  if (!fullPath(name, folder, file)) return;
  const std::wstring path = folder + file;
  EnterCriticalSection(&loadedLock);
  bool known = false;
  for (const std::wstring& loaded : loadedFiles) known = known || sameName(loaded, path);
  if (!known && !sameName(folder, watchedFolder)) {
    bool folderKnown = false;
    for (const std::wstring& loaded : loadedFiles)
      folderKnown = folderKnown || sameName(std::wstring_view(loaded).substr(0, loaded.rfind(L'\\') + 1), folder);
    loadedFiles.push_back(path);
    if (!folderKnown) {
      newFolders.push_back(folder);
      SetEvent(foldersAdded);
    }
  }
  LeaveCriticalSection(&loadedLock);
}

bool isLoadedFile(const std::wstring& path) {
  EnterCriticalSection(&loadedLock);
  bool loaded = false;
  for (const std::wstring& file : loadedFiles) loaded = loaded || sameName(file, path);
  LeaveCriticalSection(&loadedLock);
  return loaded;
}

// A read that found no room for its names (bytes 0) may have missed a file:
// it counts as one.
bool namesWatchedFile(const FolderWatch& watch, DWORD bytes) {
  if (bytes == 0) return true;
  const BYTE* entry = watch.buffer;
  for (;;) {
    const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(entry);
    const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    if (watch.mainFolder ? isLuaFile(name) : isLoadedFile(watch.path + std::wstring(name))) return true;
    if (info->NextEntryOffset == 0) return false;
    entry += info->NextEntryOffset;
  }
}

void takeNewFolders() {
  EnterCriticalSection(&loadedLock);
  std::vector<std::wstring> folders;
  folders.swap(newFolders);
  ResetEvent(foldersAdded);
  LeaveCriticalSection(&loadedLock);
  for (const std::wstring& folder : folders) {
    if (watches.size() >= watchedFolderLimit) return;
    if (FolderWatch* watch = openWatch(folder, false)) watches.push_back(watch);
  }
}

// Whether a watched file changed within the time; unfinished reads stay
// outstanding for the next call. A folder that can no longer be read drops
// out; false at once when none is left.
bool watchedFileChanged(DWORD timeout) {
  const DWORD began = GetTickCount();
  for (;;) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    handles[0] = foldersAdded;
    DWORD count = 1;
    for (size_t i = 0; i < watches.size();) {
      if (!watches[i]->reading && !startRead(*watches[i])) {
        if (i == 0) return false;  // main.lua's folder
        watches.erase(watches.begin() + static_cast<long>(i));
        continue;
      }
      handles[count++] = watches[i++]->overlapped.hEvent;
    }
    DWORD left = INFINITE;
    if (timeout != INFINITE) {
      const DWORD waited = GetTickCount() - began;
      if (waited >= timeout) return false;
      left = timeout - waited;
    }
    const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, left);
    if (signalled == WAIT_OBJECT_0) {
      takeNewFolders();
      continue;
    }
    if (signalled <= WAIT_OBJECT_0 || signalled >= WAIT_OBJECT_0 + count) return false;
    FolderWatch& watch = *watches[signalled - WAIT_OBJECT_0 - 1];
    DWORD bytes = 0;
    const BOOL done = GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, FALSE);
    watch.reading = false;
    if (!done || namesWatchedFile(watch, bytes)) return true;
  }
}

DWORD WINAPI watchScriptFolders(LPVOID) {
  for (;;) {
    if (!watchedFileChanged(INFINITE)) {
      if (!watches.empty() && watches[0]->reading) continue;
      return 0;  // main.lua's folder can no longer be read
    }
    while (watchedFileChanged(reloadSettleTime)) {
    }
    compileSavedScript();
  }
}

}  // namespace

bool startScriptWatch(const char* fileName) {
  InitializeCriticalSection(&handover);
  InitializeCriticalSection(&loadedLock);
  stateTaken = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (!stateTaken) return false;
  watchedFile = fileName;
  std::wstring name;
  if (!fullPath(fileName, watchedFolder, name)) return false;
  foldersAdded = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (!foldersAdded) return false;
  FolderWatch* watch = openWatch(watchedFolder, true);
  if (!watch) return false;
  watches.push_back(watch);
  setLoadedFileListener(noteLoadedFile);
  HANDLE thread = CreateThread(NULL, 0, watchScriptFolders, NULL, 0, NULL);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

namespace {

// The box of each kind: at most one open, on a thread of its own, always
// showing the newest text given. The box's thread looks at its kind ten
// times a second while the box is open (a timer of that thread, which the
// box's own message loop runs): a newer text replaces the one shown, and a
// good script's answer closes it.
struct AsideState {
  bool open = false;
  bool closing = false;
  std::u16string text;
  unsigned shownVersion = 0;
  unsigned version = 0;
};

constexpr UINT boxLookInterval = 100;  // ms

CRITICAL_SECTION asideLock;
INIT_ONCE asideLockMade = INIT_ONCE_STATIC_INIT;
AsideState aside[2];
thread_local AsideState* ownAside = nullptr;  // the box thread's kind

BOOL CALLBACK makeAsideLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&asideLock);
  return TRUE;
}

void lockAside() {
  InitOnceExecuteOnce(&asideLockMade, makeAsideLock, NULL, NULL);
  EnterCriticalSection(&asideLock);
}

// The message's static control (id 0xFFFF) takes the text; the box grows or
// shrinks with it, its button moving with its bottom edge.
void replaceBoxText(HWND box, const std::u16string& text) {
  HWND label = GetDlgItem(box, 0xFFFF);
  if (!label) return;
  RECT before;
  GetWindowRect(label, &before);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
  HDC dc = GetDC(label);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  HGDIOBJ previous = SelectObject(dc, font);
  RECT needed = {0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
  DrawTextW(dc, wide, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  SetWindowTextW(label, wide);
  const int grewX = std::max<int>(needed.right - (before.right - before.left), 0);
  const int grewY = needed.bottom - (before.bottom - before.top);
  POINT origin = {before.left, before.top};
  ScreenToClient(box, &origin);
  SetWindowPos(label, NULL, 0, 0, before.right - before.left + grewX, needed.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == label) continue;
    RECT r;
    GetWindowRect(child, &r);
    POINT at = {r.left, r.top};
    ScreenToClient(box, &at);
    if (at.y > origin.y)
      SetWindowPos(child, NULL, at.x + grewX / 2, at.y + grewY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame;
  GetWindowRect(box, &frame);
  SetWindowPos(box, NULL, frame.left - grewX / 2, frame.top - grewY / 2, frame.right - frame.left + grewX,
               frame.bottom - frame.top + grewY, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(box, NULL, TRUE);
}

BOOL CALLBACK findBox(HWND window, LPARAM found) {
  wchar_t name[8] = {};
  GetClassNameW(window, name, 8);
  if (std::wstring_view(name) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// On the box's own thread, inside the box's message loop.
void CALLBACK lookAtBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = NULL;
  EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  lockAside();
  const bool closing = ownAside->closing;
  const bool newer = ownAside->version != ownAside->shownVersion;
  const std::u16string text = newer ? ownAside->text : std::u16string();
  ownAside->shownVersion = ownAside->version;
  LeaveCriticalSection(&asideLock);
  if (closing) {
    EndDialog(box, IDOK);
  } else if (newer) {
    replaceBoxText(box, text);
  }
}

// A text that came as the user closed the box is shown in a box of its own.
DWORD WINAPI showAside(LPVOID parameter) {
  ownAside = static_cast<AsideState*>(parameter);
  const UINT_PTR timer = SetTimer(NULL, 0, boxLookInterval, lookAtBox);
  lockAside();
  while (!ownAside->closing && ownAside->shownVersion != ownAside->version) {
    const std::u16string text = ownAside->text;
    ownAside->shownVersion = ownAside->version;
    LeaveCriticalSection(&asideLock);
    platformShowFailure(text.c_str());
    lockAside();
  }
  ownAside->open = false;
  ownAside->closing = false;
  LeaveCriticalSection(&asideLock);
  if (timer) KillTimer(NULL, timer);
  return 0;
}

}  // namespace

void showBoxAside(AsideBox kind, const char16_t* text) {
  AsideState& state = aside[static_cast<int>(kind)];
  lockAside();
  state.text = text;
  ++state.version;
  state.closing = false;
  const bool wasOpen = state.open;
  state.open = true;
  LeaveCriticalSection(&asideLock);
  if (wasOpen) return;  // its thread shows the newest
  HANDLE thread = CreateThread(NULL, 0, showAside, &state, 0, NULL);
  if (thread) {
    CloseHandle(thread);
    return;
  }
  lockAside();
  state.open = false;
  LeaveCriticalSection(&asideLock);
}

void closeAnsweredBoxes() {
  lockAside();
  for (AsideState& state : aside)
    if (state.open) state.closing = true;
  LeaveCriticalSection(&asideLock);
}
