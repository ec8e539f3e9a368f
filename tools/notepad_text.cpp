// notepad-text.exe: prints what Notepad holds, the text of its edit control,
// as UTF-8 with LF line ends, and nothing else. scripts/run shows with it
// what notepad received from the keys typed through tolvane.exe.
// Exits with 0 after the text (empty included), 1 when there is no Notepad
// window with an edit control, 2 when it does not answer or the text cannot
// be written.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const UINT answerTimeoutMs = 5000;

HWND findNotepadEdit() {
  for (HWND notepad = FindWindowW(L"Notepad", NULL); notepad;
       notepad = FindWindowExW(NULL, notepad, L"Notepad", NULL)) {
    HWND edit = FindWindowExW(notepad, NULL, L"Edit", NULL);
    if (edit) return edit;
  }
  return NULL;
}

bool ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, answerTimeoutMs, result) != 0;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, NULL, 0, NULL, NULL);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, NULL, NULL);
  return out;
}

}  // namespace

int main() {
  HWND edit = findNotepadEdit();
  if (!edit) {
    std::fputs("notepad-text: no Notepad window with an edit control\n", stderr);
    return 1;
  }

  DWORD_PTR length = 0;
  if (!ask(edit, WM_GETTEXTLENGTH, 0, 0, &length)) {
    std::fputs("notepad-text: Notepad does not answer\n", stderr);
    return 2;
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!ask(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied)) {
    std::fputs("notepad-text: Notepad does not answer\n", stderr);
    return 2;
  }
  text.resize(copied);

  std::wstring lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) lines += text[i];

  // Bytes as they are: the C runtime's text mode would make each LF a CR LF.
  const std::string out = utf8(lines);
  DWORD written = 0;
  if (!out.empty() &&
      !WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, NULL))
    return 2;
  return 0;
}
