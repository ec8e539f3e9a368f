// The release as a user unpacks it, typing into an application nobody here
// wrote: Wine's Notepad. The keyboard (xdotool) types through tolvane.exe,
// with the release's own main.lua and with its examples, and the text must
// stand in Notepad's edit control exactly as expected.

#include <gtest/gtest.h>

#include "tests/e2e/fixture.h"
#include "tests/support/notepad.h"
#include "tests/support/text.h"

namespace {

struct TypingCase {
  const wchar_t* example;         // the release's examples\NAME.lua as main.lua; null: its own main.lua
  std::vector<const char*> keys;  // xdotool's arguments, one run each
  const wchar_t* text;            // what Notepad then holds
};

const TypingCase typingCases[] = {
    // Letters, capitals with Shift, digits, punctuation, space, Enter, Backspace.
    {nullptr, {"type --delay 30 'Hello, World 42!'"}, L"Hello, World 42!"},
    {nullptr,
     {"type --delay 30 'a-b=c;[x]/'", "key Return", "type --delay 30 'ok.'", "key BackSpace"},
     L"a-b=c;[x]/\r\nok"},
    // Space held after a pause with another key is Shift; tapped, or pressed
    // in a run of typing, it types a space.
    {L"space-shift", {"key a sleep 0.4 keydown space sleep 0.15 key b sleep 0.05 keyup space key c space"}, L"aBc "},
    // Ctrl+Alt+1 types an arrow, whatever the layout.
    {L"unicode-keys",
     {"key a ctrl+alt+1 key b"},
     L"a\x2192"
     L"b"},
};

class Notepad : public Tolvane {
 protected:
  void TearDown() override {
    endProcess(notepad);
    Tolvane::TearDown();
  }

  // The release in a fresh folder, with an example as its main.lua.
  testing::AssertionResult startRelease(const wchar_t* example) {
    const std::wstring folder = copyToFreshFolder(releaseFolderPath());
    if (example) {
      const std::string script = readFile(folder + L"\\examples\\" + example + L".lua");
      if (script.empty()) return testing::AssertionFailure() << "the release has no example " << example;
      writeFile(folder + L"\\main.lua", script);
    }
    program = startProgram(folder, L"", NULL, folder + L"\\tolvane.exe");  // the release's own
    return waitUntilRunning();
  }

  // Notepad in front, the pointer on it (X's focus follows the pointer).
  HWND openNotepad() {
    notepad = startProcess(L"C:\\windows\\system32\\notepad.exe");
    HWND main = NULL;
    if (!pumpUntil([&] { return (main = notepadWindow(notepad.dwProcessId)) != NULL; }, 10000)) return NULL;
    SetWindowPos(main, HWND_TOP, 860, 640, 360, 240, SWP_SHOWWINDOW);
    SetForegroundWindow(main);
    RECT place;
    GetWindowRect(main, &place);
    movePointer((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    return pumpUntil([&] { return GetForegroundWindow() == main; }) ? main : NULL;
  }

  PROCESS_INFORMATION notepad = {};
};

TEST_F(Notepad, TheReleaseTypesIntoNotepad) {
  for (const TypingCase& c : typingCases) {
    SCOPED_TRACE(c.example ? utf8(c.example) : std::string("main.lua"));
    ASSERT_TRUE(startRelease(c.example));
    HWND typed = openNotepad();
    ASSERT_NE(HWND{NULL}, typed);
    for (const char* keys : c.keys) ASSERT_EQ(0, xdotool(keys)) << keys;
    EXPECT_TRUE(pumpUntil([&] { return notepadText(typed) == c.text; }, 5000)) << utf8(notepadText(typed));
    settle(300);
    EXPECT_EQ(utf8(notepadText(typed)), utf8(c.text));
    HWND box = programBox(program);
    EXPECT_EQ(HWND{NULL}, box) << utf8(boxText(box));
    endProcess(notepad);
    endProgram(program);
  }
}

}  // namespace
