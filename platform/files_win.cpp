// Files by UTF-8 names on Windows: every name becomes UTF-16 for the wide
// API, so that no code page stands between the user's folders and the
// program. An ANSI call would turn the characters its code page lacks into
// '?'.

#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace {

// Invalid UTF-8 becomes U+FFFD, which names no file.
std::wstring wideOf(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

std::string utf8Of(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), NULL, 0, NULL, NULL);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), n, NULL, NULL);
  return utf8;
}

std::string withoutTrailingSeparator(std::string folder) {
  if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

std::FILE* openFileUtf8(const char* name, const char* mode) {
  const std::wstring wideName = wideOf(name);
  const std::wstring wideMode = wideOf(mode);
  if (wideName.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(wideName.c_str(), wideMode.c_str());
}

// The path may be longer than MAX_PATH: the buffer grows until it holds it.
std::string programFolderUtf8() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(NULL, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string();
  return utf8Of(path.data(), slash);
}

std::string currentFolderUtf8() {
  const DWORD n = GetCurrentDirectoryW(0, NULL);
  if (n == 0) return std::string();
  std::wstring folder(n, L'\0');
  const DWORD written = GetCurrentDirectoryW(n, folder.data());
  return withoutTrailingSeparator(utf8Of(folder.data(), written));
}

bool environmentUtf8(const char* name, std::string& value) {
  const std::wstring wideName = wideOf(name);
  const wchar_t* found = _wgetenv(wideName.c_str());
  if (!found) return false;
  value = utf8Of(found, wcslen(found));
  return true;
}
