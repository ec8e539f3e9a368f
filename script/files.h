#ifndef TOLVANE_SCRIPT_FILES_H
#define TOLVANE_SCRIPT_FILES_H

// The script's files: every name is UTF-8 inside Lua and reaches the system
// through platform/files.h, so that main.lua, the helper library and the
// user's own modules load from any folder, whatever the code page.
//
// Every loader of a file, main.lua's included, skips a UTF-8 byte-order
// mark and the first line when it begins with '#' (its line ending kept, so
// that the lines keep their numbers). No loader, of a file or of a string,
// takes a precompiled chunk: Lua 5.1 does not verify them, and a damaged one
// can crash the interpreter, which is the program itself.
//
// C modules are not loaded at all: a DLL built for a Lua DLL would bring an
// interpreter of its own beside the one linked into the program, and one
// that is wrong in any way takes the program, and the keyboard, down with
// it. require names the DLL it found and fails, as a Lua error;
// package.loadlib returns nil, its message and "absent".

#include <cstddef>
#include <string>

extern "C" {
#include <lua.h>
}

// Pushes the chunk of a file, or an error message; returns 0 or the status
// of the failure (LUA_ERRFILE when the file cannot be read).
int loadScriptFile(lua_State* L, const char* name, const char* chunkName);
// Called with the name of each file that a loader has read (the script's
// own files: main.lua, and what require, dofile and loadfile load), on the
// thread that loads it; set once, before the first state is made.
void setLoadedFileListener(void (*listener)(const char* name));
// The same for the text of a file, already read.
int loadScriptText(lua_State* L, const char* text, size_t size, const char* chunkName);

// Where require looks, so that no file of another program's making runs in
// the keyboard's process: first the executable's folder (its lua folder,
// which holds the helper library, then the folder itself), then main.lua's
// folder, then LUA_PATH as the user set it, ";;" standing for the
// interpreter's default; without LUA_PATH, that default. The default's
// places in the current folder (".\?.lua") are left out: a current folder
// is looked in only as main.lua's. mainPath is main.lua's path as found
// (a bare name: the current folder); set before the states are made, the
// same for all of them; empty: no main.lua's folder.
void setScriptFolder(const std::string& mainPath);

// Replaces, in a state with the standard libraries open: loadfile, dofile,
// loadstring, load, io.open, io.lines, io.input, io.output, require's
// searchers after the preloaded modules, package.loadlib, and package.path
// (as setScriptFolder says) and package.cpath from LUA_CPATH or the default
// without its current folder, "!" standing for the executable's folder.
void installScriptFiles(lua_State* L);

#endif
