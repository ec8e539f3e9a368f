#ifndef TOLVANE_SIM_COMPILED_H
#define TOLVANE_SIM_COMPILED_H

// The checker's chunks, compiled once: the script's, and those of the
// modules it requires (the helper library). Each fresh state loads them as
// the interpreter's binary chunks, with their names and line numbers, rather
// than parsing the same text again for every timeline.

#include <string>

extern "C" {
#include <lua.h>
}

// The script's text as a binary chunk (compiled says so), read as every
// loader of the program reads a file; or the text itself when it does not
// compile (each run then fails to load it, as the program would).
std::string compiledScript(const std::string& fileName, const std::string& text, bool& compiled);

// Puts the cache in front of the interpreter's search of Lua files in
// package.loaders: a module found once is loaded from its compiled chunk.
void useCompiledModules(lua_State* L);

#endif
