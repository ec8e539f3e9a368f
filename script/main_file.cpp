#include "script/main_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

#include "script/failure_texts.h"

bool looksLikeUtf16(const std::string& bytes) {
  if (bytes.size() < 2) return false;
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  const unsigned char second = static_cast<unsigned char>(bytes[1]);
  if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) return true;
  return (first == 0 && second != 0 && second < 0x80) || (second == 0 && first != 0 && first < 0x80);
}

static bool readWhole(const char* fileName, std::string& bytes) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file);
  std::fclose(file);
  return !failed;
}

// The messages are luaL_loadfile's, so that the box reads as the simulator's.
int loadMainFile(lua_State* L, const char* fileName) {
  std::string bytes;
  if (!readWhole(fileName, bytes)) {
    lua_pushfstring(L, "cannot open %s: %s", fileName, std::strerror(errno));
    return LUA_ERRFILE;
  }
  if (looksLikeUtf16(bytes)) {
    lua_pushstring(L, utf16ScriptMessage);
    return LUA_ERRSYNTAX;
  }
  size_t skipped = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (skipped < bytes.size() && bytes[skipped] == '#') {
    const size_t end = bytes.find('\n', skipped);
    skipped = end == std::string::npos ? bytes.size() : end;
  }
  const std::string chunkName = std::string("@") + fileName;
  return luaL_loadbuffer(L, bytes.data() + skipped, bytes.size() - skipped, chunkName.c_str());
}
