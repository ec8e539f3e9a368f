// Rules per application, end to end: a script that turns A into B in Wine's
// Notepad only, typed into Notepad and into the suite's test window from the
// keyboard (xdotool). The script writes the names it reads whenever they
// change, so that the test sees both as the program reports them.
//
// Wine 8 sends no EVENT_SYSTEM_FOREGROUND of its own: after each change of
// the foreground window the test sends the notice that Windows sends, which
// reaches the program's hook as the system's would.

#include <gtest/gtest.h>

#include "tests/e2e/fixture.h"
#include "tests/support/notepad.h"
#include "tests/support/text.h"

namespace {

const char perAppScript[] = R"(
local shown
local function showNames(program, class)
  local names = tostring(program) .. "|" .. tostring(class)
  if names == shown then return end
  local file = io.open("names.txt", "w")
  file:write(names)
  file:close()
  shown = names
end

function main()
  local program, class = tolv_getForegroundApp()
  showNames(program, class)
  if not tolv_waitInput(20) then return end
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if program == "notepad.exe" and vk == 0x41 then vk = 0x42 end
    tolv_sendVkCode(vk, up)
  end
end
)";

class PerApp : public Tolvane {
 protected:
  void TearDown() override {
    endProcess(notepad);
    Tolvane::TearDown();
  }

  // The window in front, the pointer on it (X's focus follows the pointer),
  // and the system's notice of it.
  bool bringToFront(HWND front) {
    SetForegroundWindow(front);
    RECT place;
    GetWindowRect(front, &place);
    movePointer((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    if (!pumpUntil([&] { return GetForegroundWindow() == front; })) return false;
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, front, OBJID_WINDOW, CHILDID_SELF);
    return true;
  }

  // Whether the script has read these names within the time.
  bool namesRead(const std::string& names) {
    return pumpUntil([&] { return readFile(program.folder + L"\\names.txt") == names; });
  }
  std::string namesNow() { return readFile(program.folder + L"\\names.txt"); }

  PROCESS_INFORMATION notepad = {};
};

TEST_F(PerApp, ARuleForNotepadAppliesThereOnly) {
  ASSERT_TRUE(startRunning(perAppScript));
  notepad = startProcess(L"C:\\windows\\system32\\notepad.exe");
  HWND notepadMain = NULL;
  ASSERT_TRUE(pumpUntil([&] { return (notepadMain = notepadWindow(notepad.dwProcessId)) != NULL; }, 10000))
      << "waited 10 s for notepad's window\n"
      << describeDesktop();
  // Away from the test window and from where the boxes and menus open.
  SetWindowPos(notepadMain, HWND_TOP, 860, 640, 360, 240, SWP_SHOWWINDOW);

  ASSERT_TRUE(bringToFront(notepadMain));
  EXPECT_TRUE(namesRead("notepad.exe|Notepad")) << namesNow();
  ASSERT_EQ(0, xdotool("key a"));
  EXPECT_TRUE(pumpUntil([&] { return notepadText(notepadMain) == L"b"; })) << utf8(notepadText(notepadMain));

  ASSERT_TRUE(bringToFront(target));
  EXPECT_TRUE(namesRead(thisProgramName() + "|TolvaneE2eTarget")) << namesNow();
  clearTarget();
  ASSERT_EQ(0, xdotool("key a"));
  pumpUntil([&] { return targetKeys().size() >= 2; });
  EXPECT_EQ(unchanged, targetKeys());

  // And back: the rule applies again, Notepad now holding "bb".
  ASSERT_TRUE(bringToFront(notepadMain));
  EXPECT_TRUE(namesRead("notepad.exe|Notepad")) << namesNow();
  ASSERT_EQ(0, xdotool("key a"));
  EXPECT_TRUE(pumpUntil([&] { return notepadText(notepadMain) == L"bb"; })) << utf8(notepadText(notepadMain));
}

}  // namespace
