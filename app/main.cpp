// Entry point: the single-instance guard, the script thread, the hidden
// window, the hook and the tray icon, then the message loop on which the hook
// and the icon depend.

#include <windows.h>

#include <atomic>

#include "app/app.h"
#include "app/conversion.h"
#include "app/texts.h"
#include "app/tray.h"
#include "app/window.h"
#include "capture/foreground.h"
#include "capture/hook.h"
#include "script/script_thread.h"

HINSTANCE appInstance = NULL;

// mainWindow for the script thread, once it exists: the thread starts first.
static std::atomic<HWND> windowForScript{NULL};

// On the script thread, which may get here before the window exists.
static void postFromScriptThread(UINT message, WPARAM wParam) {
  HWND window;
  while (!(window = windowForScript.load())) Sleep(10);
  PostMessageW(window, message, wParam, 0);
}

static void exitProgramForScript(int code) {
  postFromScriptThread(SCRIPT_EXIT_MESSAGE, static_cast<WPARAM>(static_cast<UINT>(code)));
}

static void scriptThreadCrashed(uint32_t exceptionCode) {
  postFromScriptThread(SCRIPT_CRASH_MESSAGE, exceptionCode);
}

static const ScriptThreadEnds scriptThreadEnds = {exitProgramForScript, scriptThreadCrashed};

// Without the script thread every key would be withheld with nothing to send
// it on. The thread is never waited for, so its handle is not kept.
static void startScriptThread() {
  HANDLE thread =
      CreateThread(NULL, scriptThreadStackSize, scriptThread, const_cast<ScriptThreadEnds*>(&scriptThreadEnds),
                   STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  if (!thread) throw scriptThreadFailureText;
  CloseHandle(thread);
}

// The wait ends at the latest when a busy script's waiting events are due
// to pass; the hook runs inside the wait and the dispatch, so the time is
// asked again at every turn.
static void runMessageLoop() {
  MSG msg;
  for (;;) {
    MsgWaitForMultipleObjectsEx(0, NULL, busyScriptDue(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    passBusyScriptsEvents();
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    passBusyScriptsEvents();
  }
}

// A throw skips the rest, the hook's installation or removal included.
static void runShell() {
  startForegroundWatch();  // before the script's first call; its notices come through the loop
  startScriptThread();
  createMainWindow();
  windowForScript.store(mainWindow);
  installKeyboardHook(appInstance);  // conversion is active from here on
  watchKeyboardInput(appInstance);
  startTrayIcon();
  SetTimer(mainWindow, HOOK_CHECK_TIMER, hookCheckPeriod, NULL);
  runMessageLoop();
}

static void showFailure(const wchar_t* text) { MessageBoxW(NULL, text, programName, MB_OK); }

// The command line and the show command are ignored; the exit code is 0,
// or the one the script gave to os.exit.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  HANDLE instanceMutex = CreateMutexW(NULL, TRUE, L"Tolvane");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;  // another instance runs
  appInstance = hInstance;
  try {
    runShell();
  } catch (const wchar_t* text) {
    showFailure(text);
  } catch (...) {
    showFailure(shellFailureText);
  }
  pauseConversion();  // after a failure too: no key stays down
  if (instanceMutex) ReleaseMutex(instanceMutex);
  // Returning would run the static destructors while the script thread may
  // still be at work; ExitProcess ends that thread first.
  endProcess(programExitCode);
}
