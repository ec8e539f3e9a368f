// The script thread: started once at start-up, never waited for or stopped.

#include <windows.h>

#include "script/host.h"
#include "script/script_thread.h"

DWORD WINAPI scriptThread(LPVOID) {
  runScriptHost("main.lua");  // returns only after the failure box
  return 0;
}
