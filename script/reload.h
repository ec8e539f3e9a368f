#ifndef TOLVANE_RELOAD_H
#define TOLVANE_RELOAD_H

// Reload on save. A thread of its own watches the folder that holds main.lua
// and the folders of the files the running script loaded from elsewhere
// (require, dofile, loadfile) with the system's change notification; a
// change of a .lua file of main.lua's folder, or of one of those files,
// counts (no subfolder is watched as such). Once they have stayed unchanged
// for reloadSettleTime after a change, the new main.lua is compiled in a
// fresh state, none of it run. A script that does not compile leaves the
// running one alone and has a box say why (one such box at a time, showing
// the newest, and it holds no key). One that compiles is handed to the
// script thread, and the running script is asked to stop (script/stop.h).

#include <cstdint>

extern "C" {
#include <lua.h>
}

constexpr uint32_t reloadSettleTime = 300;  // ms

// What every state of the program has beyond newScriptState's: print to the
// debug output, and the stop's count hook.
lua_State* newProgramState();

// Starts the watch of the folder that holds fileName (a path, or a name in
// the current folder), and of the folders of the files that the script's
// loaders read from then on; false when main.lua's folder cannot be
// watched.
bool startScriptWatch(const char* fileName);

// Script thread, once its script has ended: the next script, its chunk
// compiled at the top of the stack, after waiting for a save that brings
// one when none is there yet. The stop request is lowered and sleeps may
// last again.
lua_State* waitForReloadedState();

// A box on a thread of its own, so that neither the script thread nor the
// main thread waits for the user. One box of each kind at most: while one is
// open, a newer text replaces the text it shows, so that the newest failure
// is the one seen.
enum class AsideBox { failure, reload };
void showBoxAside(AsideBox kind, const char16_t* text);

// A script that a reload brought has run its chunk and is about to call
// main: the boxes it answers, a failure's and a save's that did not
// compile, are closed.
void closeAnsweredBoxes();

#endif
