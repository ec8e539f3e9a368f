#include "tests/e2e/fixture.h"

#include <iostream>

#include "resources/resource.h"
#include "tests/support/known_desktop.h"

std::vector<BYTE> activeImage;
std::vector<BYTE> pausedImage;
HWND target = NULL;

namespace {

// A known desktop for every case: nothing of ours left running by an earlier
// suite, the shell's tray and the proxy before it; then the test window and
// the icons' images.
class Desktop : public testing::Environment {
 public:
  void SetUp() override {
    const std::string leftovers = endLeftoverProcesses();
    if (!leftovers.empty()) std::cout << "e2e: " << leftovers << std::flush;
    ASSERT_TRUE(waitForShellTray()) << "waited 10 s for the shell's tray window\n" << describeDesktop();
    ASSERT_TRUE(startShellProxy()) << "the shell refused the proxy's own icon\n" << describeDesktop();
    target = createTargetWindow();
    HMODULE exe = LoadLibraryExW(tolvaneExePath().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    activeImage = iconImage(exe, IDI_ACTIVE);
    pausedImage = iconImage(exe, IDI_PAUSED);
    FreeLibrary(exe);
  }
  void TearDown() override {
    destroyTargetWindow(target);
    stopShellProxy();
  }
};
const testing::Environment* const desktop = testing::AddGlobalTestEnvironment(new Desktop);

}  // namespace
