#ifndef TOLVANE_SIM_CONSOLE_H
#define TOLVANE_SIM_CONSOLE_H

// Standard streams as the simulator writes them: bytes unchanged (UTF-8, one
// "\n" per line) on every system, and a Windows console that shows UTF-8.
void prepareConsole();

// While the checker searches, what the script prints or writes to the
// standard streams goes nowhere; the streams are flushed before and after.
void silenceStandardStreams(bool silent);

#endif
