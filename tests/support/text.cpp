#include "tests/support/text.h"

#include <windows.h>

std::string utf8(const std::wstring& text) {
  std::string out(text.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                 static_cast<int>(out.size()), NULL, NULL));
  return out;
}

std::string thisProgramName() {
  wchar_t path[MAX_PATH];
  const std::wstring full(path, GetModuleFileNameW(NULL, path, MAX_PATH));
  return utf8(full.substr(full.find_last_of(L'\\') + 1));
}
