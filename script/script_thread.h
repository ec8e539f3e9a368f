#ifndef TOLVANE_SCRIPT_THREAD_H
#define TOLVANE_SCRIPT_THREAD_H

// The program's script thread, and what the shell does for it when the
// script cannot end by itself. Both calls are made on the script thread and
// return at once; the shell does the rest on its own thread.

#include <windows.h>

#include <cstdint>

struct ScriptThreadEnds {
  void (*exitProgram)(int code);  // os.exit, or a panic with code 1
  // An exception nothing caught: the thread stays stopped where it was.
  void (*crashed)(uint32_t exceptionCode);
};

// Room for the interpreter's 200 nested C calls, each of them a pattern
// match of as many items as the guard allows, with room to spare; a
// reservation, committed as it is used.
constexpr SIZE_T scriptThreadStackSize = SIZE_T{16} << 20;

// parameter: the ScriptThreadEnds, which outlive the thread.
DWORD WINAPI scriptThread(LPVOID parameter);

#endif
