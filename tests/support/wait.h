#ifndef TOLVANE_SUPPORT_WAIT_H
#define TOLVANE_SUPPORT_WAIT_H

// Waiting in the Windows tests and benches: every wait serves this thread's
// messages, so that its windows and hooks keep answering meanwhile.

#include <windows.h>

#include <functional>

// Pumps this thread's messages until done() holds or timeoutMs has passed;
// returns done().
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Pumps for this long: lets events already under way arrive, for checks that
// something did not.
void settle(DWORD milliseconds = 150);

#endif
