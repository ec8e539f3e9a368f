#include "script/files.h"

#include <cerrno>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "platform/files.h"

// No function here leaves a C++ object alive across a Lua call that may
// raise an error: the interpreter's errors jump over C++ frames.

namespace {

const char binaryRefused[] = "binary chunks are not loaded";

std::string scriptFolder;  // main.lua's, set before the first state is made

// The whole file, or errno when it cannot be opened or read.
int readWholeFile(std::FILE* file, std::string& text) {
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return std::ferror(file) ? (errno ? errno : EIO) : 0;
}

int readNamedFile(const char* name, std::string& text) {
  std::FILE* file = openFileUtf8(name, "rb");
  if (!file) return errno ? errno : ENOENT;
  const int error = readWholeFile(file, text);
  std::fclose(file);
  return error;
}

// The chunk's name without its '@' or '=', as messages show it.
const char* shownName(const char* chunkName) {
  return (*chunkName == '@' || *chunkName == '=') ? chunkName + 1 : chunkName;
}

int pushReadFailure(lua_State* L, const char* what, const char* chunkName, int error) {
  lua_pushfstring(L, "cannot %s %s: %s", what, shownName(chunkName), std::strerror(error));
  return LUA_ERRFILE;
}

}  // namespace

int loadScriptText(lua_State* L, const char* text, size_t size, const char* chunkName) {
  size_t skipped = 0;
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) skipped = 3;
  if (skipped < size && text[skipped] == '#') {
    while (skipped < size && text[skipped] != '\n') ++skipped;
  }
  if (skipped < size && text[skipped] == LUA_SIGNATURE[0]) {
    lua_pushfstring(L, "%s: %s", shownName(chunkName), binaryRefused);
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text + skipped, size - skipped, chunkName);
}

void (*loadedFileListener)(const char* name) = nullptr;

void setLoadedFileListener(void (*listener)(const char* name)) { loadedFileListener = listener; }

int loadScriptFile(lua_State* L, const char* name, const char* chunkName) {
  int status;
  {
    std::string text;
    const int error = name ? readNamedFile(name, text) : readWholeFile(stdin, text);
    if (error) {
      status = -error;
    } else {
      if (name && loadedFileListener) loadedFileListener(name);
      status = loadScriptText(L, text.data(), text.size(), chunkName);  // protected: raises nothing
    }
  }
  if (status < 0) return pushReadFailure(L, name ? "open" : "read", chunkName, -status);
  return status;
}

namespace {

// loadfile(name): nil for standard input, as the interpreter's.
int scriptLoadfile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_pushfstring(L, name ? "@%s" : "=stdin", name);
  const int status = loadScriptFile(L, name, lua_tostring(L, -1));
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int scriptDofile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  lua_pushfstring(L, name ? "@%s" : "=stdin", name);
  if (loadScriptFile(L, name, lua_tostring(L, -1)) != 0) lua_error(L);
  lua_remove(L, 2);
  const int base = 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

// The interpreter's loadstring, upvalue 1, for any text but a binary chunk.
int scriptLoadstring(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushnil(L);
    lua_pushstring(L, binaryRefused);
    return 2;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// A reader for the interpreter's load: the pieces of the script's reader
// (upvalue 1), the first that is not empty looked at (upvalue 2 once it
// was). Its error ends the load with nil and the message.
int guardedPiece(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, 1);
  if (lua_toboolean(L, lua_upvalueindex(2)) || lua_type(L, -1) != LUA_TSTRING) return 1;
  size_t size = 0;
  const char* piece = lua_tolstring(L, -1, &size);
  if (size == 0) return 1;
  if (piece[0] == LUA_SIGNATURE[0]) return luaL_error(L, binaryRefused);
  lua_pushboolean(L, 1);
  lua_replace(L, lua_upvalueindex(2));
  return 1;
}

int scriptLoad(lua_State* L) {
  if (lua_type(L, 1) == LUA_TFUNCTION) {
    lua_pushvalue(L, 1);
    lua_pushboolean(L, 0);
    lua_pushcclosure(L, guardedPiece, 2);
    lua_replace(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// As Lua 5.2 checks it: the C runtime ends the process on a mode it does not know.
bool validFileMode(const char* mode) {
  if (*mode == '\0' || !std::strchr("rwa", *mode++)) return false;
  if (*mode == '+') ++mode;
  return std::strspn(mode, "b") == std::strlen(mode);
}

// A file handle of the io library's: its environment, that of this function,
// holds the io library's way of closing it.
std::FILE** newFileHandle(lua_State* L) {
  std::FILE** handle = static_cast<std::FILE**>(lua_newuserdata(L, sizeof(std::FILE*)));
  *handle = nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  return handle;
}

int scriptIoOpen(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (!validFileMode(mode)) return luaL_argerror(L, 2, "invalid mode");
  std::FILE** handle = newFileHandle(L);
  *handle = openFileUtf8(name, mode);
  if (*handle) return 1;
  const int error = errno;
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", name, std::strerror(error));
  lua_pushinteger(L, error);
  return 3;
}

// Opens argument 1, a name, in place, as io.open opens it; an error names it.
void openArgument(lua_State* L, const char* mode) {
  const char* name = lua_tostring(L, 1);
  lua_pushcfunction(L, scriptIoOpen);  // the io library's environment comes with the upvalue's copy
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_setfenv(L, -2);
  lua_pushstring(L, name);
  lua_pushstring(L, mode);
  lua_call(L, 2, 2);
  if (lua_isnil(L, -2)) luaL_argerror(L, 1, lua_tostring(L, -1));
  lua_pop(L, 1);
  lua_replace(L, 1);
}

// The lines of a file that io.lines opened (upvalue 2), from its own lines
// iterator (upvalue 1); the file is closed at the end.
int linesThenClose(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, 1);
  if (!lua_isnil(L, -1)) return 1;
  std::FILE** handle = static_cast<std::FILE**>(luaL_checkudata(L, lua_upvalueindex(2), LUA_FILEHANDLE));
  if (*handle) {
    lua_getfield(L, lua_upvalueindex(2), "close");
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 1, 0);
  }
  return 1;
}

// io.lines(name); without a name the interpreter's (upvalue 1).
int scriptIoLines(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    return 1;
  }
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  openArgument(L, "r");
  lua_getfield(L, 1, "lines");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, linesThenClose, 2);
  return 1;
}

// io.input(name) and io.output(name): the file opened here, handed to the
// interpreter's (upvalue 1).
int reopenDefault(lua_State* L, const char* mode) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    lua_settop(L, 1);
    openArgument(L, mode);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}
int scriptIoInput(lua_State* L) { return reopenDefault(L, "r"); }
int scriptIoOutput(lua_State* L) { return reopenDefault(L, "w"); }

bool readable(const char* name) {
  std::FILE* file = openFileUtf8(name, "r");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// The first file of the path package[field] (the package table is upvalue
// 1) that holds the module, its name pushed; or nullptr, the places tried
// pushed as the interpreter words them.
const char* findModuleFile(lua_State* L, const char* module, const char* field) {
  const char* name = luaL_gsub(L, module, ".", LUA_DIRSEP);
  lua_getfield(L, lua_upvalueindex(1), field);
  const char* path = lua_tostring(L, -1);
  if (!path) luaL_error(L, "'package.%s' must be a string", field);
  lua_pushliteral(L, "");
  for (;;) {
    while (*path == LUA_PATHSEP[0]) ++path;
    if (*path == '\0') return nullptr;
    const char* end = std::strchr(path, LUA_PATHSEP[0]);
    if (!end) end = path + std::strlen(path);
    lua_pushlstring(L, path, static_cast<size_t>(end - path));
    path = end;
    const char* file = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
    lua_remove(L, -2);
    if (readable(file)) return file;
    lua_pushfstring(L, "\n\tno file '%s'", file);
    lua_remove(L, -2);
    lua_concat(L, 2);
  }
}

int searchLuaModule(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  const char* file = findModuleFile(L, module, "path");
  if (!file) return 1;
  lua_pushfstring(L, "@%s", file);
  if (loadScriptFile(L, file, lua_tostring(L, -1)) != 0)
    luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", module, file, lua_tostring(L, -1));
  return 1;
}

int searchCModule(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  const char* file = findModuleFile(L, module, "cpath");
  if (!file) return 1;
  lua_pushfstring(L, "\n\t'%s' is a C module: Tolvane loads none", file);
  return 1;
}

int refuseLoadlib(lua_State* L) {
  lua_pushnil(L);
  lua_pushliteral(L, "C modules are not loaded: Tolvane loads Lua modules only");
  lua_pushliteral(L, "absent");
  return 3;
}

// The places of a folder's modules, as the interpreter's default names them.
std::string folderEntries(const std::string& folder, bool libraryFolder) {
  const std::string f = folder + pathSeparator;
  std::string entries;
  if (libraryFolder)
    entries +=
        f + "lua" + pathSeparator + "?.lua;" + f + "lua" + pathSeparator + "?" + pathSeparator + "init.lua;";
  return entries + f + "?.lua;" + f + "?" + pathSeparator + "init.lua";
}

// The interpreter's default without its places in the current folder, "!"
// standing for the executable's folder.
std::string defaultWithoutCurrentFolder(const char* standard) {
  std::string kept;
  for (const char* at = standard; *at;) {
    const char* end = std::strchr(at, LUA_PATHSEP[0]);
    const std::string entry(at, end ? static_cast<size_t>(end - at) : std::strlen(at));
    at = end ? end + 1 : at + entry.size();
    if (entry.empty() || (entry[0] == '.' && (entry.size() < 2 || entry[1] == '/' || entry[1] == '\\'))) continue;
    if (!kept.empty()) kept += LUA_PATHSEP;
    kept += entry;
  }
  return kept;
}

std::string replaceProgramMark(std::string path) {
#ifdef _WIN32
  const std::string folder = programFolderUtf8();
  if (!folder.empty())
    for (size_t at = path.find(LUA_EXECDIR); at != std::string::npos;
         at = path.find(LUA_EXECDIR, at + folder.size()))
      path.replace(at, 1, folder);
#endif
  return path;
}

// The interpreter's reading of a path variable, with UTF-8 for the names
// and the executable's folder, none of the default's places in the current
// folder: the user's variable as it is, ";;" standing for that default.
std::string userModulePath(const char* variable, const char* standard) {
  std::string path;
  const std::string kept = defaultWithoutCurrentFolder(standard);
  if (environmentUtf8(variable, path)) {
    for (size_t at = path.find(";;"); at != std::string::npos; at = path.find(";;", at + 1))
      path.replace(at, 2, std::string(";") + kept + ";");
  } else {
    path = kept;
  }
  return replaceProgramMark(path);
}

// require's Lua modules: the program's own folder first (the helper library
// in its lua folder), then main.lua's folder, then the user's path.
void setModulePath(lua_State* L) {
  std::string path;
  const std::string program = programFolderUtf8();
  if (!program.empty()) path += folderEntries(program, true) + LUA_PATHSEP;
  if (!scriptFolder.empty() && scriptFolder != program) path += folderEntries(scriptFolder, false) + LUA_PATHSEP;
  const std::string user = userModulePath("LUA_PATH", LUA_PATH_DEFAULT);
  for (size_t at = 0; at <= user.size();) {  // each place once, where it first comes
    size_t end = user.find(LUA_PATHSEP[0], at);
    if (end == std::string::npos) end = user.size();
    const std::string entry = user.substr(at, end - at);
    if (!entry.empty() &&
        (std::string(1, LUA_PATHSEP[0]) + path).find(LUA_PATHSEP + entry + LUA_PATHSEP) == std::string::npos)
      path += entry + LUA_PATHSEP;
    at = end + 1;
  }
  if (!path.empty()) path.pop_back();
  lua_pushlstring(L, path.data(), path.size());  // a failure here is the panic's, as the library's own paths
  lua_setfield(L, -2, "path");
}

// Replaces t[name] with a C closure of f over the old value and, when given,
// a second upvalue (at index extra).
void wrapField(lua_State* L, int table, const char* name, lua_CFunction f, int extra = 0) {
  lua_getfield(L, table, name);
  if (extra) lua_pushvalue(L, extra);
  lua_pushcclosure(L, f, extra ? 2 : 1);
  lua_setfield(L, table, name);
}

void installIo(lua_State* L) {
  lua_getglobal(L, "io");
  if (!lua_istable(L, -1)) return lua_pop(L, 1);
  const int io = lua_gettop(L);
  lua_getfield(L, io, "open");
  lua_getfenv(L, -1);  // the io library's environment, with its __close
  const int environment = lua_gettop(L);
  lua_pushcfunction(L, scriptIoOpen);
  lua_pushvalue(L, environment);
  lua_setfenv(L, -2);
  lua_setfield(L, io, "open");
  wrapField(L, io, "lines", scriptIoLines, environment);
  wrapField(L, io, "input", scriptIoInput, environment);
  wrapField(L, io, "output", scriptIoOutput, environment);
  lua_settop(L, io - 1);
}

void installPackage(lua_State* L) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) return lua_pop(L, 1);
  const int package = lua_gettop(L);
  setModulePath(L);
  const std::string cpath = userModulePath("LUA_CPATH", LUA_CPATH_DEFAULT);
  lua_pushlstring(L, cpath.data(), cpath.size());
  lua_setfield(L, package, "cpath");
  lua_pushcfunction(L, refuseLoadlib);
  lua_setfield(L, package, "loadlib");
  lua_getfield(L, package, "loaders");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, package);
    lua_pushcclosure(L, searchLuaModule, 1);
    lua_rawseti(L, -2, 2);
    lua_pushvalue(L, package);
    lua_pushcclosure(L, searchCModule, 1);
    lua_rawseti(L, -2, 3);
    lua_pushnil(L);
    lua_rawseti(L, -2, 4);  // the all-in-one C searcher: none
  }
  lua_settop(L, package - 1);
}

}  // namespace

void setScriptFolder(const std::string& mainPath) {
  const size_t end = mainPath.find_last_of(pathSeparator == '\\' ? "\\/" : "/");
  if (mainPath.empty()) {
    scriptFolder.clear();
  } else if (end == std::string::npos) {
    scriptFolder = currentFolderUtf8();
  } else {
    scriptFolder = mainPath.substr(0, end == 0 ? 1 : end);
  }
}

void installScriptFiles(lua_State* L) {
  lua_register(L, "loadfile", scriptLoadfile);
  lua_register(L, "dofile", scriptDofile);
  wrapField(L, LUA_GLOBALSINDEX, "loadstring", scriptLoadstring);
  wrapField(L, LUA_GLOBALSINDEX, "load", scriptLoad);
  installIo(L);
  installPackage(L);
}
