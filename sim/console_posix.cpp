#include "sim/console.h"

// The streams already pass bytes unchanged.
void prepareConsole() {}
