#ifndef TOLVANE_SCRIPT_THREAD_H
#define TOLVANE_SCRIPT_THREAD_H

#include <windows.h>

DWORD WINAPI scriptThread(LPVOID);

#endif
