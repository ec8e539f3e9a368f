#include "tests/e2e/fixture.h"

#include "resources/resource.h"

std::vector<BYTE> activeImage;
std::vector<BYTE> pausedImage;
HWND target = NULL;

namespace {

// The proxy shell, the test window and the icons' images, for every case.
class Desktop : public testing::Environment {
 public:
  void SetUp() override {
    startShellProxy();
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
