// require's search paths in the program's script state, "!" standing for the
// folder of the executable: the executable's folder first, then LUA_PATH and
// LUA_CPATH when they are set (";;" standing for the interpreter's default),
// never the current folder; no DLL is loaded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/files.h"
#include "tests/win/desktop.h"

namespace {

const std::string programPath = "!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua";
const std::string defaultCpath = "!\\?.dll;!\\loadall.dll";

// The executable's folder, without the trailing backslash, in UTF-8.
std::string programFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH + 1);
  std::wstring s(path, n);
  s = s.substr(0, s.find_last_of(L'\\'));
  std::string utf8(s.size() * 3, '\0');
  utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                                                      utf8.data(), static_cast<int>(utf8.size()), NULL, NULL)));
  return utf8;
}

std::string withFolder(std::string path) {
  const std::string folder = programFolder();
  for (size_t at = path.find('!'); at != std::string::npos; at = path.find('!', at + folder.size()))
    path.replace(at, 1, folder);
  return path;
}

// Sets a variable of the C runtime's environment, which the library reads;
// nullptr removes it.
void setEnvironment(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

struct PathCase {
  const char* label;
  const char* luaPath;   // nullptr: not set
  const char* luaCpath;  // nullptr: not set
  std::string path;      // '!' the executable's folder
  std::string cpath;
};

const PathCase pathCases[] = {
    {"neither set: the program's folder", nullptr, nullptr, programPath, defaultCpath},
    {"LUA_PATH alone", "C:\\mods\\?.lua", nullptr, programPath + ";C:\\mods\\?.lua", defaultCpath},
    {"LUA_PATH with the default after", "C:\\mods\\?.lua;;", nullptr, programPath + ";C:\\mods\\?.lua", defaultCpath},
    {"LUA_PATH with the default between", "a\\?.lua;;b\\?.lua", nullptr, programPath + ";a\\?.lua;b\\?.lua",
     defaultCpath},
    {"LUA_PATH only the default", ";;", nullptr, programPath, defaultCpath},
    {"LUA_PATH with the executable's folder", "!\\mods\\?.lua", nullptr, programPath + ";!\\mods\\?.lua",
     defaultCpath},
    {"LUA_PATH with the current folder, the user's choice", ".\\?.lua", nullptr, programPath + ";.\\?.lua",
     defaultCpath},
    {"LUA_CPATH alone", nullptr, "C:\\libs\\?.dll", programPath, "C:\\libs\\?.dll"},
    {"LUA_CPATH with the default", nullptr, ";;C:\\libs\\?.dll", programPath,
     ";" + defaultCpath + ";C:\\libs\\?.dll"},
    {"both", "p\\?.lua", "c\\?.dll", programPath + ";p\\?.lua", "c\\?.dll"},
};

class LuaPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { clearEnvironment(); }
  void TearDown() override { clearEnvironment(); }
  static void clearEnvironment() {
    setEnvironment("LUA_PATH", nullptr);
    setEnvironment("LUA_CPATH", nullptr);
  }
};

TEST_F(LuaPathsTest, RequireTakesItsPathsAsTheWindowsConfigurationGivesThem) {
  ASSERT_NE(std::string::npos, programFolder().find('\\'));
  for (const PathCase& c : pathCases) {
    SCOPED_TRACE(c.label);
    setEnvironment("LUA_PATH", c.luaPath);
    setEnvironment("LUA_CPATH", c.luaCpath);
    ScriptState script;  // the library reads the environment when it opens
    EXPECT_EQ(withFolder(c.path), script.run("return package.path"));
    EXPECT_EQ(withFolder(c.cpath), script.run("return package.cpath"));
  }
}

// The default paths find modules in the lua folder beside the executable,
// and search DLLs there too; a current folder that is not main.lua's is
// looked in for neither.
TEST_F(LuaPathsTest, RequireFindsModulesWhereTheDefaultsSay) {
  namespace fs = std::filesystem;
  const std::wstring folder = freshFolder(L"tolvane-lua-paths");
  writeFile(folder + L"\\tolvane_here.lua", "return 'here'");
  const fs::path beside = fs::path(programFolder()) / "lua" / "tolvane_beside";
  fs::create_directories(beside);
  writeFile((beside / "init.lua").wstring(), "return 'beside'");

  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(folder.c_str());
  {
    ScriptState script;
    EXPECT_EQ("false", script.run("return (pcall(require, 'tolvane_here'))"));
    EXPECT_EQ("beside", script.run("return require('tolvane_beside')"));
    // A module found nowhere: the message names every place searched.
    const std::string missing = script.run("local ok, e = pcall(require, 'tolvane_nowhere') return e");
    const std::string dir = programFolder();
    const std::vector<std::string> places = {
        dir + "\\lua\\tolvane_nowhere.lua",
        dir + "\\lua\\tolvane_nowhere\\init.lua",
        dir + "\\tolvane_nowhere.lua",
        dir + "\\tolvane_nowhere\\init.lua",
        dir + "\\tolvane_nowhere.dll",
        dir + "\\loadall.dll",
    };
    for (const std::string& place : places)
      EXPECT_NE(std::string::npos, missing.find("no file '" + place + "'")) << place << " in " << missing;
    EXPECT_EQ(std::string::npos, missing.find("'.\\")) << missing;
    // No DLL is loaded, not even the system's.
    EXPECT_EQ("nil absent", script.run("local f, e, where = package.loadlib('kernel32.dll', 'GetTickCount') "
                                       "return tostring(f), where"));
  }
  SetCurrentDirectoryW(previous);
  std::error_code ignored;
  fs::remove_all(beside, ignored);
  fs::remove(beside.parent_path(), ignored);  // only when empty
}

}  // namespace
