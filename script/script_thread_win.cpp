// The script thread: started once at start-up, never waited for or stopped.

#include "script/script_thread.h"

#include <optional>

#include "script/host.h"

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

DWORD WINAPI scriptThread(LPVOID parameter) {
  threadEnds = static_cast<const ScriptThreadEnds*>(parameter);
  scriptThreadId = GetCurrentThreadId();
  ULONG guarantee = crashStackGuarantee;
  SetThreadStackGuarantee(&guarantee);
  earlierFilter = SetUnhandledExceptionFilter(onUnhandledException);
  const std::optional<int> exitCode = runScriptHost("main.lua");  // returns after the failure box
  if (exitCode) threadEnds->exitProgram(*exitCode);
  return 0;
}
