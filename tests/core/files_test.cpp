// The script's files by UTF-8 names: modules, chunks and files in a folder
// whose names no single code page holds, each loader skipping a byte-order
// mark and refusing binary chunks, and C modules refused. Under Wine the
// same cases run on a 1252 and a 932 system (TOLVANE_EXPECT_ACP names the
// code page the run is meant to have).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/files.h"
#include "script/files.h"
#include "tests/core/snippet.h"
#include "tests/core/fixture.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each level in turn, a level that exists left as it is: the library's
// create_directories stumbles over the drive under Wine.
void makeFolders(const fs::path& path) {
  fs::path made;
  for (const fs::path& part : path) {
    made /= part;
#ifdef _WIN32
    CreateDirectoryW(made.c_str(), NULL);
#else
    std::error_code exists;
    fs::create_directory(made, exists);
#endif
  }
}

struct FileCase {
  const char* label;
  const char* chunk;  // F is the folder, S the separator
  const char* expected;
};

const FileCase fileCases[] = {
    {"require", "return require('mod_plain')", "plain"},
    {"require skips a byte-order mark", "return require('mod_bom')", "bom"},
    {"require skips a first line of '#', keeping the lines", "return require('mod_hash')", "2"},
    {"require of a submodule", "return require('sub.inner')", "inner"},
    {"require refuses a binary chunk",
     "local ok, e = pcall(require, 'mod_binary') return ok, e:find('binary chunks are not loaded', 1, true) ~= "
     "nil",
     "false true"},
    {"require names a C module and refuses it",
     "local ok, e = pcall(require, 'cmod') return ok, e:find(F .. S .. 'cmod.dll\\' is a C module', 1, true) ~= "
     "nil",
     "false true"},
    {"require names every place it tried",
     "local ok, e = pcall(require, 'nowhere') return ok, e:find(\"no file '\" .. F .. S .. 'nowhere.lua', 1, "
     "true) ~= nil",
     "false true"},
    {"package.loadlib loads nothing", "return package.loadlib(F .. S .. 'cmod.dll', 'luaopen_cmod')",
     "nil C modules are not loaded: Tolvane loads Lua modules only absent"},
    {"dofile", "return dofile(F .. S .. '\xC3\xA9.lua')", "2"},
    {"dofile raises the load's error", "return pcall(dofile, F .. S .. 'mod_binary.lua')",
     "false " /* then the message */},
    {"loadfile skips a byte-order mark", "return loadfile(F .. S .. 'mod_bom.lua')()", "bom"},
    {"loadfile refuses a binary chunk",
     "local f, e = loadfile(F .. S .. 'mod_binary.lua') return f, e == F .. S .. 'mod_binary.lua: binary chunks "
     "are not loaded'",
     "nil true"},
    {"loadfile of no file", "local f, e = loadfile(F .. S .. 'none.lua') return f, e:sub(1, 11)",
     "nil cannot open"},
    {"loadstring refuses a binary chunk", "return loadstring('\\27Lua\\81')", "nil binary chunks are not loaded"},
    {"loadstring of text", "return loadstring('return 5')()", "5"},
    {"loadstring names its chunk", "return select(2, loadstring('x(', 'here'))",
     "[string \"here\"]:1: unexpected symbol near '<eof>'"},
    {"load of pieces",
     "local parts, i = {'return ', '7'}, 0 return load(function() i = i + 1 return parts[i] end)()", "7"},
    {"load refuses a binary chunk",
     "local dump = string.dump(function() return 1 end) local done "
     "return load(function() if done then return nil end done = true return dump end)",
     "nil binary chunks are not loaded"},
    {"load's reader errors as before", "return load(function() return {} end)",
     "nil reader function must return a string"},
    {"io.open writes and reads by a UTF-8 name",
     "local f = assert(io.open(F .. S .. '\xE5\x86\x99.txt', 'w')) f:write('x') f:close() "
     "f = assert(io.open(F .. S .. '\xE5\x86\x99.txt')) local x = f:read('*a') f:close() return x",
     "x"},
    {"io.open of no file",
     "local f, e, n = io.open(F .. S .. 'none.txt') return f, e == F .. S .. 'none.txt: No such file or "
     "directory', n",
     "nil true 2"},
    {"io.open refuses a mode the C runtime does not know",
     "local ok, e = pcall(io.open, F .. S .. 'data.txt', 'rw') return ok, e:find('invalid mode', 1, true) ~= nil",
     "false true"},
    {"io.open's files close as the library's do",
     "local f = io.open(F .. S .. 'data.txt') f:close() "
     "return io.type(f), pcall(f.read, f)",
     "closed file false attempt to use a closed file"},
    {"io.lines reads and closes", "local n = 0 for l in io.lines(F .. S .. 'data.txt') do n = n + #l end return n",
     "6"},
    {"io.lines of no file",
     "local ok, e = pcall(io.lines, F .. S .. 'none.txt') return ok, e:find('none.txt', 1, true) ~= nil",
     "false true"},
    {"io.input by name", "io.input(F .. S .. 'data.txt') local l = io.read('*l') io.input():close() return l",
     "one"},
    {"io.output by name",
     "io.output(F .. S .. 'out.txt') io.write('w') io.output():close() io.output(io.stdout) "
     "local f = io.open(F .. S .. 'out.txt') local w = f:read('*a') f:close() return w",
     "w"},
};

class ScriptFiles : public ScriptTest {
 protected:
  fs::path root;
  fs::path folder;
  void SetUp() override {
    ScriptTest::SetUp();
    // A folder of this process's own: the same cases run in several at once.
    root = fs::temp_directory_path() /
           ("tolvane-files-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    folder = root / u8"山田" / u8"José Müller" / u8"𠮷田";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    makeFolders(folder / "sub");
    write(folder / "mod_plain.lua", "return 'plain'");
    write(folder / "mod_bom.lua", "\xEF\xBB\xBFreturn 'bom'");
    write(folder / "mod_hash.lua", "#!tolvane\nreturn debug.getinfo(1, 'l').currentline");
    write(folder / "mod_binary.lua", "\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00\xff\xff\xff\xff\xff\xff\xff\xff");
    write(folder / "sub" / "inner.lua", "return 'inner'");
    write(folder / "cmod.dll", "MZ");
    write(folder / "data.txt", "one\ntwo\n");
    write(folder / u8"é.lua", "return 1 + 1");
  }
  void TearDown() override {
    ScriptTest::TearDown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // F and S as Lua string literals: each backslash doubled.
  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "'";
  }
  std::string prologue() {
    return "local F, S = " + quoted(utf8(folder)) + ", " + quoted(std::string(1, pathSeparator)) +
           " package.path = F .. S .. '?.lua' package.cpath = F .. S .. '?.dll' ";
  }
};

TEST_F(ScriptFiles, ByUtf8NamesWithoutBinaryChunks) {
#ifdef _WIN32
  if (const char* expected = std::getenv("TOLVANE_EXPECT_ACP")) {
    EXPECT_EQ(std::stoul(expected), GetACP());
  }
#endif
  for (const FileCase& c : fileCases) {
    SCOPED_TRACE(c.label);
    const std::string result = run(prologue() + c.chunk);
    if (std::string(c.expected) == "false ") {
      EXPECT_EQ(0u, result.rfind("false ", 0)) << result;
    } else {
      EXPECT_EQ(c.expected, result);
    }
  }
}

// The folders the host looks in for main.lua.
TEST_F(ScriptFiles, TheProgramsFolderIsKnown) {
  const std::string programFolder = programFolderUtf8();
  ASSERT_FALSE(programFolder.empty());
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(programFolder.begin(), programFolder.end()))));
  EXPECT_EQ(utf8(fs::current_path()), currentFolderUtf8());
}

// require looks in the executable's folder first (its lua folder, where the
// helper library is), then in main.lua's folder, then in LUA_PATH as the
// user set it; never in a current folder where main.lua does not live, so
// that a file put there by another program does not run.
TEST_F(ScriptFiles, RequireLooksInTheProgramsFolderThenMainsNeverTheCurrentOne) {
  const std::string programFolder = programFolderUtf8();
  const fs::path program = fs::path(std::u8string(programFolder.begin(), programFolder.end()));
  const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::string library = "tolvane_order_" + unique;
  makeFolders(program / "lua");
  write(program / "lua" / (library + ".lua"), "return 'program'");
  write(folder / (library + ".lua"), "return 'main'");
  write(folder / "own.lua", "return 'main'");
  const fs::path elsewhere = root / "elsewhere";
  makeFolders(elsewhere);
  write(elsewhere / "own.lua", "return 'current'");
  write(elsewhere / "planted.lua", "return 'planted'");
  const fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  setScriptFolder(utf8(folder / "main.lua"));
  const std::string here = std::string(".") + pathSeparator;
  const std::string elsewherePath = utf8(elsewhere) + pathSeparator + "?.lua";
  const struct {
    const char* label;
    const char* luaPath;  // nullptr: not set
    std::string chunk;
    std::string expected;
  } cases[] = {
      {"the library from the program's folder", nullptr, "return require('" + library + "')", "program"},
      {"a module from main.lua's folder", nullptr, "return require('own')", "main"},
      {"nothing from the current folder", nullptr, "return pcall(require, 'planted')", "false"},
      {"the current folder named nowhere", nullptr,
       "local _, e = pcall(require, 'planted') return (e:find('" + here + "planted', 1, true))", "nil"},
      {"LUA_PATH after main.lua's folder", elsewherePath.c_str(),
       "return require('own'), require('planted')", "main planted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
#ifdef _WIN32
    _putenv_s("LUA_PATH", c.luaPath ? c.luaPath : "");
#else
    if (c.luaPath)
      setenv("LUA_PATH", c.luaPath, 1);
    else
      unsetenv("LUA_PATH");
#endif
    lua_State* state = newScriptState();
    const std::string result = runSnippet(state, c.chunk);
    EXPECT_EQ(c.expected, result.substr(0, c.expected.size())) << result;
    lua_close(state);
  }
#ifdef _WIN32
  _putenv_s("LUA_PATH", "");
#else
  unsetenv("LUA_PATH");
#endif
  setScriptFolder("");
  fs::current_path(previous);
  std::error_code ignored;
  fs::remove(program / "lua" / (library + ".lua"), ignored);
  fs::remove(program / "lua", ignored);  // only when empty
}

}  // namespace
