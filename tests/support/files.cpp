#include "tests/support/files.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::wstring freshFolder(const std::wstring& name) {
  const fs::path folder = fs::temp_directory_path() / name;
  removeFolder(folder.wstring());
  fs::create_directories(folder);
  return folder.wstring();
}

// With the system's own calls, for the same reason as the copy below.
void removeFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeFolder(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// With the system's own calls: the library's copy and removal stumble under
// Wine over names that lie outside the code page.
void copyFolder(const std::wstring& source, const std::wstring& destination) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((source + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring from = source + L"\\" + name, to = destination + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateDirectoryW(to.c_str(), NULL);
      copyFolder(from, to);
    } else {
      CopyFileW(from.c_str(), to.c_str(), FALSE);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

void writeFile(const std::wstring& path, std::string_view bytes) {
  std::ofstream(fs::path(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::wstring& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
