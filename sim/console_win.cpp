#include "sim/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT previousOutputCodePage = 0;
int savedOutput = -1;
int savedError = -1;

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

// The descriptors under stdout and stderr are pointed at NUL and back.
void silenceStandardStreams(bool silent) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (silent && savedOutput < 0) {
    const int null = _open("NUL", _O_WRONLY | _O_BINARY);
    if (null < 0) return;
    savedOutput = _dup(1);
    savedError = _dup(2);
    _dup2(null, 1);
    _dup2(null, 2);
    _close(null);
  } else if (!silent && savedOutput >= 0) {
    _dup2(savedOutput, 1);
    _dup2(savedError, 2);
    _close(savedOutput);
    _close(savedError);
    savedOutput = savedError = -1;
  }
}
