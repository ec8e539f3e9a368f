#ifndef TOLVANE_E2E_FIXTURE_H
#define TOLVANE_E2E_FIXTURE_H

// What the cases of the end-to-end suite share: the desktop made once for the
// whole run, the program's failure texts, and a fixture that starts the
// program in a fresh folder and drives its menu and its shell.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/tray.h"
#include "script/failure_texts.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/shell_proxy.h"
#include "tests/support/known_desktop.h"

inline const std::vector<std::string> remapped = {"down 42", "up 42"};
inline const std::vector<std::string> unchanged = {"down 41", "up 41"};

// The script thread's failure texts as its box shows them.
inline std::wstring boxed(const char16_t* text) {
  return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}
inline const std::wstring loadFailureBox = boxed(loadFailureText);
inline const std::wstring mainFailureBox = boxed(mainFailureText);
inline const std::wstring otherFailureBox = boxed(otherFailureText);

// Made once for the run, because under Wine with no window manager hiding or
// destroying a shown window waits 2 s: the images of the program's two icons
// and the test window.
extern std::vector<BYTE> activeImage;
extern std::vector<BYTE> pausedImage;
extern HWND target;

constexpr DWORD startBound = 20000;  // ms, from the program's start to its tray icon

class Tolvane : public testing::Test {
 protected:
  void SetUp() override {
    forgetWatchedPrograms();
    refuseTrayRequests(0);
  }

  // Another program's requests to the shell (a test beside this suite, say)
  // count for nothing, but the case tells them.
  void TearDown() override {
    endProgram(program);
    endProgram(other);
    for (const std::string& request : takeOtherTrayRequests())
      std::cout << "e2e: a request to the shell of a program this case did not start, not counted: " << request
                << "\n";
    std::cout << std::flush;
  }

  // Starts the program and waits until start-up has run to the tray icon,
  // and so to the hook.
  testing::AssertionResult startRunning(const char* mainLua, const std::wstring& arguments = L"") {
    program = startProgram(makeFolder(mainLua), arguments);
    return waitUntilRunning();
  }

  // A start is the slowest step of a case on a busy machine: a new process
  // under Wine, its libraries and the script's. The wait ends at the icon.
  testing::AssertionResult waitUntilRunning() {
    if (pumpUntil(
            [&] {
              window = programWindow(program);
              return window && trayIconExists(window);
            },
            startBound))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waited " << startBound / 1000
                                       << " s for tolvane.exe's window and its tray icon\n"
                                       << describeStart();
  }

  // What a start that did not reach the tray icon left behind.
  std::string describeStart() {
    const DWORD code = exitCode(program);
    std::string text = "  tolvane.exe: ";
    if (!program.process.hProcess)
      text += "did not start: error " + std::to_string(lastStartError()) + ", its folder " +
              (GetFileAttributesW(program.folder.c_str()) == INVALID_FILE_ATTRIBUTES ? "missing" : "there");
    else if (code == STILL_ACTIVE)
      text += "running";
    else
      text += "ended with exit code " + std::to_string(code);
    text += "\n  its window: " + describeWindow(programWindow(program));
    text += std::string("\n  its tray icon: ") + (window && trayIconExists(window) ? "there" : "not there");
    text += "\n  its box: " + describeWindow(programBox(program));
    text += "\n  its requests to the shell:";
    for (const std::string& request : requestLog()) text += " " + request;
    return text + "\n" + describeDesktop();
  }

  HWND openMenu(UINT mouseMessage) {
    postTrayCallback(window, mouseMessage);
    HWND menu = NULL;
    pumpUntil([&] { return (menu = programMenu(program)) != NULL; });
    return menu;
  }

  bool menuClosed() {
    return pumpUntil([&] { return programMenu(program) == NULL; });
  }

  bool choose(int downs) {
    HWND menu = openMenu(WM_RBUTTONDOWN);
    if (!menu) return false;
    chooseMenuItem(menu, downs);
    return menuClosed();
  }

  // The menu is gone before its command runs; the icon's request comes after
  // the hook's removal or installation, so the hook is in its new state once
  // the request has arrived.
  bool togglePause() {
    const size_t before = trayRequests().size();
    if (!choose(pauseItem)) return false;
    return pumpUntil([&] { return trayRequests().size() > before; });
  }

  // Everything posted to the window before this has been handled when it
  // returns: the shell's restart message, posted last, brings the icon back.
  bool barrier() {
    loseTrayIcon(window);
    PostMessageW(window, taskbarCreatedMessage(), 0, 0);
    return pumpUntil([&] { return trayIconExists(window); });
  }

  // Types a key into the test window and returns what reached it.
  std::vector<std::string> typeIntoTarget(const char* key) {
    EXPECT_TRUE(focusTargetWindow(target));
    clearTarget();
    EXPECT_EQ(0, xdotool(std::string("key ") + key));
    pumpUntil([&] { return targetKeys().size() >= 2; });
    return targetKeys();
  }

  // With conversion active: another program's A, `strokes` times, then the
  // pause item, then its B. What reaches the test window tells whether the
  // hook withheld the A: B's two events alone when it did. The hook has
  // handled each A before SendInput returns, so before the pause.
  std::vector<std::string> keysAcrossThePause(int strokes = 1) {
    EXPECT_TRUE(focusTargetWindow(target));
    clearTarget();
    for (int i = 0; i < strokes; ++i) sendStroke('A');
    EXPECT_TRUE(togglePause());
    EXPECT_TRUE(focusTargetWindow(target));
    sendStroke('B');
    pumpUntil([&] { return targetKeys().size() >= 2; });
    return targetKeys();
  }

  // The program's box once it has opened. It takes the foreground as it
  // opens, so the wait goes on until it has: keys typed afterwards go where
  // the test puts the focus.
  HWND waitForBox(DWORD timeout = 5000) {
    HWND box = NULL;
    if (pumpUntil([&] { return (box = programBox(program)) != NULL; }, timeout))
      pumpUntil([&] { return GetForegroundWindow() == box; }, 1000);
    return box;
  }

  std::wstring boxShown() {
    HWND box = waitForBox();
    return box ? boxText(box) : L"(no box)";
  }

  // The program's requests to the shell, as "add active accepted".
  std::vector<std::string> requestLog() {
    std::vector<std::string> log;
    for (const TrayRequest& request : trayRequests()) log.push_back(describe(request));
    return log;
  }

  std::string describe(const TrayRequest& request) {
    const char* verb = request.message == NIM_ADD      ? "add"
                       : request.message == NIM_MODIFY ? "modify"
                       : request.message == NIM_DELETE ? "delete"
                                                       : "other";
    std::string text = verb;
    if (request.message != NIM_DELETE) {
      text += request.image == activeImage ? " active" : request.image == pausedImage ? " paused" : " unknown";
      const bool members = request.id == TRAY_ICON_ID && request.flags == (NIF_MESSAGE | NIF_ICON | NIF_TIP) &&
                           request.callbackMessage == TRAY_CALLBACK_MESSAGE && request.tip == programName;
      if (!members) text += " (members differ)";
    }
    return text + (request.accepted ? " accepted" : " refused");
  }

  Program program = {};
  Program other = {};
  HWND window = NULL;
};

#endif
