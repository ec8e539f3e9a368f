#ifndef TOLVANE_RELOAD_H
#define TOLVANE_RELOAD_H

// Reload on save. A thread of its own watches the folder that holds main.lua
// with the system's change notification; once its .lua files have stayed
// unchanged for reloadSettleTime after a change, the new main.lua is
// compiled in a fresh state, none of it run. A script that does not compile
// leaves the running one alone and has a box say why (one such box at a
// time, and it holds no key). One that compiles is handed to the script
// thread, and the running script is asked to stop (script/stop.h).

#include <cstdint>

extern "C" {
#include <lua.h>
}

constexpr uint32_t reloadSettleTime = 300;  // ms

// What every state of the program has beyond newScriptState's: print to the
// debug output, and the stop's count hook.
lua_State* newProgramState();

// Starts the watch of the folder that holds fileName (a path, or a name in
// the current folder); false when the folder cannot be watched.
bool startScriptWatch(const char* fileName);

// Script thread, once its script has ended: the next script, its chunk
// compiled at the top of the stack, after waiting for a save that brings
// one when none is there yet. The stop request is lowered and sleeps may
// last again.
lua_State* waitForReloadedState();

// A box on a thread of its own, so that neither the script thread nor the
// main thread waits for the user; nothing is shown while the box of the same
// kind is still open.
enum class AsideBox { failure, reload };
void showBoxAside(AsideBox kind, const char16_t* text);

#endif
