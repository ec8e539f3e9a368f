// The session's notices, registered for the main window: a registration
// the system refuses (at logon, before its session services run) is asked
// again every sessionRetryPeriod until it is taken, and the window gives it
// back before it is destroyed. The test stands in for the system's side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/window.h"
#include "platform/platform.h"
#include "tests/support/wait.h"

HINSTANCE appInstance = GetModuleHandleW(NULL);

namespace {

int refusalsLeft = 0;
std::vector<std::string> requests;

}  // namespace

bool platformWatchSessionChanges(uintptr_t window) {
  const bool refused = refusalsLeft > 0;
  if (refused) --refusalsLeft;
  requests.push_back(reinterpret_cast<HWND>(window) == mainWindow ? (refused ? "refused" : "registered")
                                                                  : "another window");
  return !refused;
}

void platformUnwatchSessionChanges(uintptr_t window) {
  requests.push_back(IsWindow(reinterpret_cast<HWND>(window)) ? "unregistered" : "unregistered too late");
}

namespace {

TEST(SessionWatch, ARefusedRegistrationIsAskedAgainUntilTaken) {
  refusalsLeft = 2;
  createMainWindow();
  ASSERT_TRUE(mainWindow);
  EXPECT_EQ(requests, std::vector<std::string>{"refused"});
  const DWORD began = GetTickCount();
  EXPECT_TRUE(pumpUntil([] { return requests.size() == 3; }, 3 * sessionRetryPeriod));
  EXPECT_GE(GetTickCount() - began, 2 * sessionRetryPeriod - 100);
  EXPECT_EQ(requests, (std::vector<std::string>{"refused", "refused", "registered"}));
  EXPECT_FALSE(KillTimer(mainWindow, SESSION_RETRY_TIMER)) << "still retrying once registered";
  DestroyWindow(mainWindow);
  EXPECT_EQ(requests, (std::vector<std::string>{"refused", "refused", "registered", "unregistered"}));
}

}  // namespace
