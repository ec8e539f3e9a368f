#ifndef TOLVANE_HOOK_H
#define TOLVANE_HOOK_H

// The low-level keyboard hook: while it is installed, every key event of the
// desktop but the program's own injections is recorded and withheld.
// Main thread only.

#include <windows.h>

extern HHOOK keyboardHook;
extern bool conversionActive;

// module: the program's instance, which holds the hook procedure.
void installKeyboardHook(HINSTANCE module);
void removeKeyboardHook();
LRESULT CALLBACK keyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);

// The system removes, without notice, a hook that once took too long to
// answer. watchKeyboardInput, once on the main thread, counts the keyboard's
// raw input; checkKeyboardHook, every few seconds, installs the hook anew
// when keys came and none reached it, and a probe sent for it did not either
// (capture/hook_health.h).
void watchKeyboardInput(HINSTANCE module);
void checkKeyboardHook();

#endif
