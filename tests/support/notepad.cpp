#include "tests/support/notepad.h"

#include <cwchar>

namespace {

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK matchNotepad(HWND window, LPARAM lParam) {
  Search* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16];
  if (owner != search->processId || !GetClassNameW(window, className, 16) || wcscmp(className, L"Notepad") != 0)
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND notepadWindow(DWORD processId) {
  Search search{processId, NULL};
  EnumWindows(matchNotepad, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring notepadText(HWND notepad) {
  HWND edit = FindWindowExW(notepad, NULL, L"Edit", NULL);
  wchar_t text[256] = L"";
  DWORD_PTR length = 0;
  if (!edit ||
      !SendMessageTimeoutW(edit, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &length))
    return L"(no answer)";
  return std::wstring(text, length);
}
