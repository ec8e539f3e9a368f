// The script thread: started once at start-up, never waited for. It runs
// main.lua, and again each time a save brings a new one that compiles.

#include "script/script_thread.h"

#include <optional>
#include <string>

#include "capture/key_routes.h"
#include "capture/keyqueue.h"
#include "platform/files.h"
#include "script/files.h"
#include "script/held_back.h"
#include "script/host.h"
#include "script/reload.h"
#include "script/stop.h"

static DWORD scriptThreadId = 0;
static const ScriptThreadEnds* threadEnds = nullptr;
static LPTOP_LEVEL_EXCEPTION_FILTER earlierFilter = NULL;

// What a stack overflow leaves to the filter, which runs on the faulting
// thread: without it there is no room for the call to the shell.
constexpr ULONG crashStackGuarantee = 64 * 1024;

// A crash of the script thread would end the process at once, and a crash
// dialog would hold it, and its hook, meanwhile: the shell is told instead,
// and the thread waits here for the process to end. Other threads' crashes
// go their usual way.
static LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
  if (GetCurrentThreadId() != scriptThreadId)
    return earlierFilter ? earlierFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
  threadEnds->crashed(exception->ExceptionRecord->ExceptionCode);
  for (;;) Sleep(INFINITE);
}

// Keys that waited for a failed script are old by the time a save brings
// the script back: they are dropped, while a stopped script's go to the new
// one.
static void dropWaitingKeys() {
  drainKeyEventRing();
  inputArray.clear();
}

// A script whose chunk has run answers the boxes of the failures before it,
// once per run: they are closed as it first calls main.
static bool boxesAnswered = false;

static bool answerBoxes() {
  if (!boxesAnswered) {
    boxesAnswered = true;
    closeAnsweredBoxes();
  }
  return true;
}

// The keys come back first: the script's finalizers, which run as the state
// is closed, are the script's and may never end (no hook runs in them). What
// they sent is released too. Keys then pass to the system until the next
// script first asks for them. A failure's box waits for the user on a thread
// of its own, while the next save may bring the script back.
// file names the script to load into L; nullptr when its chunk is loaded.
static std::optional<int> runReloadingHost(lua_State* L, const char* file) {
  for (;;) {
    ScriptFailure failure = ScriptFailure::other;
    std::string detail;
    bool stopped = false;
    boxesAnswered = false;
    try {
      failure = runScript(L, file, answerBoxes, &detail);
    } catch (const ScriptExit& exit) {
      return exit.code;  // the state stays: the process ends
    } catch (const ScriptStopped&) {
      stopped = true;
    }
    closeKeyGate();
    if (stopped) handHeldBackOn();
    forgetHeldBack();
    if (!stopped) detail = L ? authorsMessage(L, failure, detail) : "not enough memory";
    releaseKeysOfEndedScript();
    closeEndedScriptState(L);
    releaseKeysOfEndedScript();
    if (!stopped) showBoxAside(AsideBox::failure, failureBoxText(scriptFailureText(failure), detail).c_str());
    L = waitForReloadedState();
    if (!stopped) dropWaitingKeys();
    file = nullptr;
  }
}

// With no main.lua in either folder the box says where it was looked for,
// and the executable's folder alone is watched for one: a current folder
// is no place of the program's.
static std::optional<int> runScriptThread(const char* fileName) {
  const ScriptLocation location = locateScript(fileName);
  const std::string watched =
      location.found ? location.path : programFolderUtf8() + pathSeparator + fileName;
  setScriptFolder(watched);
  startScriptWatch(watched.c_str());
  if (location.found) return runReloadingHost(newProgramState(), location.path.c_str());
  closeKeyGate();
  showBoxAside(AsideBox::failure, missingScriptBox(location.folders).c_str());
  return runReloadingHost(waitForReloadedState(), nullptr);
}

DWORD WINAPI scriptThread(LPVOID parameter) {
  threadEnds = static_cast<const ScriptThreadEnds*>(parameter);
  scriptThreadId = GetCurrentThreadId();
  ULONG guarantee = crashStackGuarantee;
  SetThreadStackGuarantee(&guarantee);
  earlierFilter = SetUnhandledExceptionFilter(onUnhandledException);
  const std::optional<int> exitCode = runScriptThread("main.lua");
  if (exitCode) threadEnds->exitProgram(*exitCode);
  return 0;
}
