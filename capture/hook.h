#ifndef TOLVANE_HOOK_H
#define TOLVANE_HOOK_H

// The low-level keyboard hook: while it is installed, every key event of the
// desktop but the program's own injections is recorded and withheld. The
// low-level mouse hook beside it, installed and removed with it, records and
// withholds the mouse buttons and wheels that the script captures
// (capture/mouse_capture.h) and passes every move at once. Main thread only.

#include <windows.h>

extern HHOOK keyboardHook;
extern HHOOK mouseHook;
extern bool conversionActive;

// module: the program's instance, which holds the hook procedure.
void installKeyboardHook(HINSTANCE module);
void removeKeyboardHook();
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK mouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);

// The system removes, without notice, a hook that once took too long to
// answer. watchKeyboardInput, once on the main thread, counts the raw input
// of the keyboard and of the mouse's buttons and wheels; checkKeyboardHook,
// every few seconds, installs a hook anew when its events came and none
// reached it, and a probe sent for it did not either (capture/hook_health.h).
void watchKeyboardInput(HINSTANCE module);
void checkKeyboardHook();

// A busy script's waiting events pass on without any key needing to come
// (capture/key_routes.h): the message loop waits at most busyScriptDue()
// milliseconds (INFINITE when nothing waits), and calls
// passBusyScriptsEvents whenever it wakes. The passer thread sends them.
DWORD busyScriptDue();
void passBusyScriptsEvents();

#endif
