#include "tests/support/files.h"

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

void removeFolder(const std::wstring& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void copyFolder(const std::wstring& source, const std::wstring& destination) {
  fs::copy(source, destination, fs::copy_options::recursive);
}

void writeFile(const std::wstring& path, std::string_view bytes) {
  std::ofstream(fs::path(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::wstring& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
