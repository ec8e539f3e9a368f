#include "sim/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT previousOutputCodePage = 0;

void restoreCodePage() { SetConsoleOutputCP(previousOutputCodePage); }

}  // namespace

// Binary streams, so that a line ends in "\n" alone, as the tests and the
// POSIX build expect. The console's code page is the user's: it is set back
// when the process ends, os.exit included.
void prepareConsole() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  previousOutputCodePage = GetConsoleOutputCP();
  if (previousOutputCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreCodePage);
}
