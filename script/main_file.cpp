#include "script/main_file.h"

#include <cstdio>

#include "platform/files.h"
#include "script/failure_texts.h"
#include "script/files.h"

bool looksLikeUtf16(const std::string& bytes) {
  if (bytes.size() < 2) return false;
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  const unsigned char second = static_cast<unsigned char>(bytes[1]);
  if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) return true;
  return (first == 0 && second != 0 && second < 0x80) || (second == 0 && first != 0 && first < 0x80);
}

// The first two bytes tell a UTF-16 file; the rest is read as every loader
// reads a file.
int loadMainFile(lua_State* L, const char* fileName) {
  std::string start(2, '\0');
  if (std::FILE* file = openFileUtf8(fileName, "rb")) {
    start.resize(std::fread(start.data(), 1, 2, file));
    std::fclose(file);
  }
  if (looksLikeUtf16(start)) {
    lua_pushstring(L, utf16ScriptMessage);
    return LUA_ERRSYNTAX;
  }
  const std::string chunkName = std::string("@") + fileName;
  return loadScriptFile(L, fileName, chunkName.c_str());
}
