// Keys from the rest of the world, through the whole program: text that
// another program types as characters, keys it sends by virtual key alone,
// the program in folders whose names no single code page holds and started
// from another current folder, and keys typed while the script cannot take
// them, none of them lost.

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "capture/own_injection.h"
#include "tests/e2e/fixture.h"

namespace {

class Foreign : public Tolvane {};
class Folders : public Tolvane {};
class Busy : public Tolvane {};

// A character as another program types it: KEYEVENTF_UNICODE, unit by unit,
// each once the last one's character and both its key messages have arrived.
// Sent at once, they would come in order only while the script thread ran
// often enough to keep room in the ring: a press that finds it full passes
// at once, ahead of those queued, as it should.
void typeUnits(const std::wstring& text) {
  for (wchar_t unit : text) {
    const size_t characters = targetText().size(), keys = targetKeys().size();
    sendKey(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE);
    sendKey(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    pumpUntil([&] { return targetText().size() > characters && targetKeys().size() >= keys + 2; });
  }
}

// UTF-16 units as "U+0050 U+0061", to show what arrived.
std::string units(const std::wstring& text) {
  std::string shown;
  char unit[8];
  for (wchar_t c : text) {
    snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(c));
    shown += (shown.empty() ? "" : " ") + std::string(unit);
  }
  return shown;
}

// The release as it is unpacked, its own main.lua and library.
Program startRelease(const std::wstring& folder) {
  copyFolder(releaseFolderPath(), folder);
  return startProgram(folder, L"", NULL, folder + L"\\tolvane.exe");
}

// The release's main.lua passes on what another program types as the same
// characters, and what it sends by virtual key alone by that virtual key.
TEST_F(Foreign, TextAndVirtualKeysOfAnotherProgramGoOnAsSent) {
  program = startRelease(makeFolder(nullptr));
  ASSERT_TRUE(waitUntilRunning());
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  const std::wstring text = L"Pass:\u3042"
                            L"1\u00E9\U0001F600";
  typeUnits(text);
  EXPECT_TRUE(pumpUntil([&] { return targetText() == text; })) << "arrived: " << units(targetText()) << "\n"
                                                               << "sent:    " << units(text);
  // A unit's release may reach the window after its character: F24's release,
  // which the script passes on after every unit's, says that all have come.
  sendStroke(VK_F24);
  EXPECT_TRUE(pumpUntil([&] { return !targetKeys().empty() && targetKeys().back() == "up 87"; }))
      << "F24's release never came after the text";
  clearTarget();
  sendKey('A', 0, 0);
  sendKey('A', 0, KEYEVENTF_KEYUP);
  pumpUntil([&] { return targetKeys().size() >= 2; });
  EXPECT_EQ(targetKeys(), unchanged);
  EXPECT_EQ(programBox(program), nullptr);
}

// The library and the user's own module, beside main.lua, and a file that
// the module reads by its own folder: all by names that the 1252 and the 932
// code pages cannot both hold. The module has a byte-order mark.
const char folderScript[] = "local tv = require('tolvane')\n"
                            "local mine = require('mine')\n"
                            "tv.remap{a = mine.target}\n"
                            "tv.run()\n";
const char folderModule[] = "\xEF\xBB\xBF"
                            "local here = debug.getinfo(1, 'S').source:match('^@(.*[\\\\/])')\n"
                            "local f = assert(io.open(here .. 'donn\xC3\xA9"
                            "es \xE5\xB1\xB1.txt'))\n"
                            "local target = f:read('*l')\n"
                            "f:close()\n"
                            "return {target = target}\n";

const wchar_t* const folderNames[] = {L"\u5C71\u7530\\\u30C4\u30FC\u30EB\\tolvane",
                                      L"Jos\u00E9 M\u00FCller\\tolvane", L"\U00020BB7\u7530\\tolvane"};

// Each level of the name in turn.
std::wstring releaseIn(const std::wstring& base, const wchar_t* name) {
  const std::wstring folder = base + L"\\" + name;
  for (size_t at = base.size() + 1; at != std::wstring::npos; at = folder.find(L'\\', at + 1))
    CreateDirectoryW(folder.substr(0, at).c_str(), NULL);
  CreateDirectoryW(folder.c_str(), NULL);
  copyFolder(releaseFolderPath(), folder);
  writeFile(folder + L"\\main.lua", folderScript);
  writeFile(folder + L"\\mine.lua", folderModule);
  writeFile(folder + L"\\donn\u00E9es \u5C71.txt", "b\n");
  return folder;
}

// Started in its folder, and from System32 with main.lua beside it.
TEST_F(Folders, TheProgramRunsFromAnyFolderName) {
  for (size_t i = 0; i < std::size(folderNames); ++i) {
    for (const bool fromSystem : {false, true}) {
      SCOPED_TRACE(std::to_string(i) + (fromSystem ? " from System32" : " in its folder"));
      const wchar_t* name = folderNames[i];
      const std::wstring base = makeFolder(nullptr);
      const std::wstring folder = releaseIn(base, name);
      const std::wstring current = fromSystem ? L"C:\\windows\\system32" : folder;
      program = Program{startProcess(folder + L"\\tolvane.exe", L"", current), base};
      ASSERT_TRUE(waitUntilRunning());
      EXPECT_EQ(typeIntoTarget("a"), remapped);
      EXPECT_EQ(programBox(program), nullptr);
      ASSERT_TRUE(choose(exitItem));
      ASSERT_TRUE(waitForExit(program));
      endProgram(program);
    }
  }
}

// In neither folder: the box names both, the current one first; meanwhile
// the keys pass.
TEST_F(Folders, AMissingScriptNamesTheFoldersLookedIn) {
  const std::wstring base = makeFolder(nullptr);
  const std::wstring folder = releaseIn(base, folderNames[0]);
  DeleteFileW((folder + L"\\main.lua").c_str());
  const std::wstring current = base + L"\\Jos\u00E9 M\u00FCller";
  CreateDirectoryW(current.c_str(), NULL);
  program = Program{startProcess(folder + L"\\tolvane.exe", L"", current), base};
  ASSERT_TRUE(waitUntilRunning());
  EXPECT_EQ(boxShown(), boxed(missingScriptText) + L"\n" + current + L"\n" + folder);
  EXPECT_EQ(typeIntoTarget("a"), unchanged);
}

// The letters of n strokes, A to Z over and over, as the target records them.
std::vector<std::string> strokesOf(int n) {
  std::vector<std::string> keys;
  char entry[16];
  for (int i = 0; i < n; ++i) {
    for (const char* kind : {"down", "up"}) {
      snprintf(entry, sizeof entry, "%s %02X", kind, 'A' + i % 26);
      keys.push_back(entry);
    }
  }
  return keys;
}

void typeStrokes(int n) {
  for (int i = 0; i < n; ++i) sendStroke(static_cast<WORD>('A' + i % 26));
}

// The keys the target received, split by whether the script sent them.
void splitByMarker(std::vector<std::string>& sent, std::vector<std::string>& passed) {
  for (size_t i = 0; i < targetKeys().size(); ++i)
    (targetExtraInfo()[i] == ownInjectionMarker ? sent : passed).push_back(targetKeys()[i]);
}

// Every key sent on by its virtual key.
const char passOnByVirtualKey[] = "function main()\n"
                                  "  tolv_waitInput()\n"
                                  "  while tolv_inputArray_size() > 0 do\n"
                                  "    local vk, _, up = tolv_inputArray_at(0)\n"
                                  "    tolv_inputArray_erase(0)\n"
                                  "    tolv_sendVkCode(vk, up)\n"
                                  "  end\n"
                                  "end\n";

// While the chunk computes, before the script first asks for input, the
// keys pass to the system unchanged, in order; then the script takes them.
// The chunk computes until the test has typed (typed.txt), at most a minute.
TEST_F(Busy, KeysTypedWhileTheChunkComputesPass) {
  const std::string script = std::string("local began = os.clock()\n"
                                         "while not io.open('typed.txt') and os.clock() - began < 60 do end\n") +
                             passOnByVirtualKey;
  ASSERT_TRUE(startRunning(script.c_str()));
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  typeStrokes(100);
  ASSERT_TRUE(pumpUntil([] { return targetKeys().size() >= 200; })) << targetKeys().size();
  std::vector<std::string> sent, passed;
  splitByMarker(sent, passed);
  EXPECT_EQ(passed, strokesOf(100));
  EXPECT_TRUE(sent.empty());
  writeFile(program.folder + L"\\typed.txt", "");

  // A stroke every 100 ms until one comes through the script.
  bool taken = false;
  for (int i = 0; i < 100 && !taken; ++i) {
    clearTarget();
    sendStroke('A');
    pumpUntil([] { return targetKeys().size() >= 2; }, 1000);
    taken = !targetExtraInfo().empty() && targetExtraInfo().back() == ownInjectionMarker;
    if (!taken) settle(100);
  }
  EXPECT_TRUE(taken) << "the script takes the keys once it asks";
}

// A script blocked in os.execute: the ring takes what it can hold with room
// for the releases, the rest passes at once; the queued keys pass on within
// the second after, in order, while the command still runs. Every key
// arrives once and none through the script; once the command is over, the
// script takes keys again.
TEST_F(Busy, KeysTypedWhileTheScriptIsBlockedAllArrive) {
  const std::string script =
      std::string("local blocked = false\n"
                  "function main()\n"
                  "  tolv_waitInput()\n"
                  "  while tolv_inputArray_size() > 0 do\n"
                  "    local vk, _, up = tolv_inputArray_at(0)\n"
                  "    tolv_inputArray_erase(0)\n"
                  "    if vk == 0x87 then\n"
                  "      if up and not blocked then blocked = true os.execute('notepad.exe') end\n"
                  "    else\n"
                  "      tolv_sendVkCode(vk, up)\n"
                  "    end\n"
                  "  end\n"
                  "end\n");
  ASSERT_TRUE(startRunning(script.c_str()));
  sendStroke(VK_F24);
  // Wine's notepad, not a window of its class that another test made.
  const auto wineNotepad = [] {
    for (HWND found = FindWindowW(L"Notepad", NULL); found; found = FindWindowExW(NULL, found, L"Notepad", NULL)) {
      DWORD process = 0;
      GetWindowThreadProcessId(found, &process);
      if (processName(process) == "notepad.exe") return found;
    }
    return HWND{NULL};
  };
  HWND notepad = NULL;
  ASSERT_TRUE(pumpUntil([&] { return (notepad = wineNotepad()) != NULL; }, 15000))
      << "waited 15 s for Wine's notepad, started by the script\n"
      << describeDesktop();
  // It takes the foreground as it opens: the test window is brought back
  // to the front after that, not before.
  pumpUntil([&] { return GetForegroundWindow() == notepad; });
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  typeStrokes(100);
  ASSERT_TRUE(pumpUntil([] { return targetKeys().size() >= 200; }, 3000))
      << "the waiting keys did not pass while the script was blocked: " << targetKeys().size();
  settle();
  ASSERT_EQ(200u, targetKeys().size()) << testing::PrintToString(targetKeys());
  std::vector<std::string> carried, atOnce;
  for (size_t i = 0; i < targetKeys().size(); ++i) {
    EXPECT_NE(ownInjectionMarker, targetExtraInfo()[i]) << "the blocked script sent " << targetKeys()[i];
    (targetExtraInfo()[i] == ownPassMarker ? carried : atOnce).push_back(targetKeys()[i]);
  }
  EXPECT_FALSE(carried.empty());
  EXPECT_GE(atOnce.size(), 160u);
  const std::vector<std::string> typed = strokesOf(100);
  EXPECT_EQ(carried, std::vector<std::string>(typed.begin(), typed.begin() + static_cast<long>(carried.size())));
  EXPECT_EQ(atOnce, std::vector<std::string>(typed.begin() + static_cast<long>(carried.size()), typed.end()));

  PostMessageW(notepad, WM_CLOSE, 0, 0);
  bool taken = false;
  for (int i = 0; i < 50 && !taken; ++i) {
    clearTarget();
    sendStroke('A');
    pumpUntil([] { return targetKeys().size() >= 2; }, 1000);
    taken = !targetExtraInfo().empty() && targetExtraInfo().back() == ownInjectionMarker;
    if (!taken) settle(100);
  }
  EXPECT_TRUE(taken) << "the script takes the keys again once the command is over";
}

}  // namespace
