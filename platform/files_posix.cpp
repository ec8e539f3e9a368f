// Files by UTF-8 names where the system takes them as they are.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

std::FILE* openFileUtf8(const char* name, const char* mode) { return std::fopen(name, mode); }

std::string programFolderUtf8() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string folder(path, static_cast<size_t>(n));
  folder.erase(folder.find_last_of('/'));
  return folder;
}

std::string currentFolderUtf8() {
  char path[4096];
  return getcwd(path, sizeof path) ? std::string(path) : std::string();
}

bool environmentUtf8(const char* name, std::string& value) {
  const char* found = std::getenv(name);
  if (!found) return false;
  value = found;
  return true;
}
