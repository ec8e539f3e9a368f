// reload_ms: how long a save of main.lua takes to reach the new script, in
// milliseconds, from the moment the saved file is closed to the new
// script's first call of main, the settle time included: the median of 20
// saves. tolvane.exe runs in a fresh folder; each script's first call of
// main writes its number and tolv_getTime() to started.txt (the multimedia
// timer is the system's, the same in both processes). Prints
// "reload_ms N".
//   reloadbench.exe TOLVANE_EXE WORK_FOLDER   (Unix paths)

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"

namespace {

constexpr int saves = 20;

std::string script(int number) {
  return "local first = true\n"
         "function main()\n"
         "  if first then\n"
         "    first = false\n"
         "    local f = io.open('started.txt', 'wb')\n"
         "    f:write('" +
         std::to_string(number) +
         " ', tolv_getTime()) f:close()\n"
         "  end\n"
         "  tolv_waitInput()\n"
         "end\n";
}

// The time that the script of this number wrote, once it has.
bool startedAt(const std::wstring& file, int number, DWORD& time) {
  const std::string text = readFile(file);
  const std::string prefix = std::to_string(number) + " ";
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  time = static_cast<DWORD>(std::stoul(text.substr(prefix.size())));
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: reloadbench.exe TOLVANE_EXE WORK_FOLDER\n", stderr);
    return 2;
  }
  const std::wstring folder = windowsPath(argv[2]);
  const std::wstring mainLua = folder + L"\\main.lua", started = folder + L"\\started.txt";
  writeFile(mainLua, script(0));
  PROCESS_INFORMATION tolvane = startProcess(windowsPath(argv[1]), L"", folder);
  DWORD time = 0;
  if (!pumpUntil([&] { return startedAt(started, 0, time); }, 10000)) {
    std::fputs("reloadbench: tolvane.exe did not start its script\n", stderr);
    endProcess(tolvane);
    return 1;
  }
  std::vector<DWORD> took;
  for (int number = 1; number <= saves; ++number) {
    writeFile(mainLua, script(number));  // returns once the file is closed
    const DWORD saved = timeGetTime();
    if (!pumpUntil([&] { return startedAt(started, number, time); }, 5000)) {
      std::fprintf(stderr, "reloadbench: save %d did not reach the new script\n", number);
      endProcess(tolvane);
      return 1;
    }
    took.push_back(time - saved);
    settle(100);
  }
  endProcess(tolvane);
  std::sort(took.begin(), took.end());
  std::printf("reload_ms %.1f\n", (took[saves / 2 - 1] + took[saves / 2]) / 2.0);
  return 0;
}
