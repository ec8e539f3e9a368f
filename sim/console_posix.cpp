#include "sim/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

int savedOutput = -1;
int savedError = -1;

}  // namespace

// The streams already pass bytes unchanged.
void prepareConsole() {}

// The descriptors under stdout and stderr are pointed at /dev/null and back.
void silenceStandardStreams(bool silent) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (silent && savedOutput < 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) return;
    savedOutput = dup(1);
    savedError = dup(2);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  } else if (!silent && savedOutput >= 0) {
    dup2(savedOutput, 1);
    dup2(savedError, 2);
    close(savedOutput);
    close(savedError);
    savedOutput = savedError = -1;
  }
}
