#ifndef TOLVANE_SUPPORT_NOTEPAD_H
#define TOLVANE_SUPPORT_NOTEPAD_H

// Wine's notepad, a real application that nobody here wrote, from outside.

#include <windows.h>

#include <string>

// The top-level "Notepad" window of a process; NULL while it has none.
HWND notepadWindow(DWORD processId);
// What its edit control holds; "(no answer)" when it does not answer.
std::wstring notepadText(HWND notepad);

#endif
