#ifndef TOLVANE_FOREGROUND_H
#define TOLVANE_FOREGROUND_H

// The foreground window's program and class, for the script: the main thread
// keeps them up to date from the system's notice of each new foreground
// window, the script thread reads the latest without a lock. Asking the
// system on every call would cost hundreds of microseconds under Wine.
//
// One writer (the main thread), any number of reads from the script thread:
// a sequence lock over a fixed buffer of atomic words. The writer never
// waits; a read that overlaps a write tries again.

#include "platform/platform.h"

// Main thread, before its message loop: takes the current foreground window
// and asks the system for its notices. Called again, it starts afresh.
void startForegroundWatch();

// Script thread: the latest names; false when there is no foreground window
// or its program or class could not be known, and before the watch starts.
bool readForegroundApp(ForegroundNames& names);

#endif
