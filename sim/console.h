#ifndef TOLVANE_SIM_CONSOLE_H
#define TOLVANE_SIM_CONSOLE_H

// Standard streams as the simulator writes them: bytes unchanged (UTF-8, one
// "\n" per line) on every system, and a Windows console that shows UTF-8.
void prepareConsole();

#endif
