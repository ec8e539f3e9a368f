// What a hostile user, script or folder does to the program, through the
// whole program: two keys that share a virtual key, a script that makes a
// finalizer that never ends, a library planted in the current folder, boxes
// of failures that a later save answers or replaces, and a module saved in a
// subfolder. Each script writes started.txt as its chunk runs, so that the
// test knows when it has taken over.

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

class Hostile : public Tolvane {
 protected:
  std::wstring file(const wchar_t* name) { return program.folder + L"\\" + name; }

  bool saveAndWait(const std::wstring& path, const std::string& script, const char* mark, DWORD timeout = 3000) {
    writeFile(path, script);
    return pumpUntil([&] { return readFile(file(L"started.txt")) == mark; }, timeout);
  }

  std::vector<std::string> typed(WORD vk) {
    EXPECT_TRUE(focusTargetWindow(target));
    clearTarget();
    sendStroke(vk);
    pumpUntil([] { return targetKeys().size() >= 2; }, 1000);
    return targetKeys();
  }
};

std::string started(const char* mark) {
  return std::string("do local f = io.open('started.txt', 'w') f:write('") + mark + "') f:close() end\n";
}

// Sends each key on by its virtual key, `from` as `to`.
std::string remapScript(const char* mark, int from, int to) {
  return started(mark) + R"(
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == )" +
         std::to_string(from) + " then vkCode = " + std::to_string(to) + R"( end
    tolv_sendVkCode(vkCode, keyUp)
  end
end
)";
}

// Enter, held, holds Ctrl; the numpad's Enter is tapped meanwhile, and a
// held letter's repeats fill the ring while the script sleeps. Enter's
// release still finds its room kept and reaches the script, which lets go
// of Ctrl.
TEST_F(Hostile, TheNumpadsEnterLeavesEnterHeldForTheScript) {
  ASSERT_TRUE(startRunning((started("1") + R"(
function main()
  tolv_sleep(300)
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x0D and scanCode == 0x1C then
      tolv_sendVkCode(0xA2, keyUp)
    elseif vkCode ~= 0x0D then
      tolv_sendVkCode(vkCode, keyUp)
    end
  end
end
)")
                               .c_str()));
  ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "1"; }, 2000));
  settle(400);
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  sendKey(VK_RETURN, 0x1C, KEYEVENTF_SCANCODE);
  sendKey(VK_RETURN, 0x1C, KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY);
  sendKey(VK_RETURN, 0x1C, KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
  for (int i = 0; i < 16; ++i) sendKey('H', 0, 0);
  sendKey(VK_RETURN, 0x1C, KEYEVENTF_SCANCODE | KEYEVENTF_KEYUP);
  sendKey('H', 0, KEYEVENTF_KEYUP);
  auto count = [](const char* key) {
    int n = 0;
    for (const std::string& k : targetKeys()) n += k == key;
    return n;
  };
  EXPECT_TRUE(pumpUntil([&] { return count("up 11") >= 1; }, 3000)) << testing::PrintToString(targetKeys());
  EXPECT_EQ(1, count("down 11"));
  EXPECT_EQ(1, count("up 11"));
}

// Every way to a finalizer, each under pcall, with one that never ends: a
// save still brings the new script at once.
TEST_F(Hostile, AFinalizerThatNeverEndsHangsNoReload) {
  const std::string attempts = R"(
local function never() while true do end end
local tries = {
  function() local u = newproxy(true) getmetatable(u).__gc = never keep1 = u end,
  function() getmetatable(io.stdout).__gc = never end,
  function() debug.getmetatable(io.stdout).__gc = never end,
  function() debug.setmetatable(io.tmpfile(), {__gc = never}) end,
  function() debug.getregistry()['FILE*'].__gc = never end,
  function() debug.getfenv(io.stdout).__close = never end,
  function() debug.getfenv(io.open).__close = never end,
}
for _, try in ipairs(tries) do pcall(try) end
keep2 = io.tmpfile()
)";
  ASSERT_TRUE(startRunning((attempts + remapScript("1", 'A', 'B')).c_str()));
  ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "1"; }, 2000));
  EXPECT_EQ(remapped, typed('A'));
  ASSERT_TRUE(saveAndWait(file(L"main.lua"), remapScript("2", 'A', 'C'), "2"));
  EXPECT_EQ((std::vector<std::string>{"down 43", "up 43"}), typed('A'));
}

// The release beside main.lua, started from another folder that holds a
// tolvane.lua of its own: the release's library runs, never the other.
TEST_F(Hostile, ALibraryInTheCurrentFolderNeverRuns) {
  const std::wstring base = makeFolder(nullptr);
  const std::wstring release = base + L"\\release";
  const std::wstring current = base + L"\\downloads";
  CreateDirectoryW(release.c_str(), NULL);
  CreateDirectoryW(current.c_str(), NULL);
  copyFolder(releaseFolderPath(), release);
  writeFile(release + L"\\main.lua", "local tv = require('tolvane')\n"
                                     "local f = io.open(" +
                                         std::string("[[") + std::string(release.begin(), release.end()) +
                                         "\\started.txt]], 'w') f:write(tv.planted and 'planted' or 'ours') "
                                         "f:close()\n"
                                         "tv.remap{a = 'b'}\ntv.run()\n");
  writeFile(current + L"\\tolvane.lua", "io.open('planted.txt', 'w'):close() return {planted = true}");
  program = Program{startProcess(release + L"\\tolvane.exe", L"", current), base};
  ASSERT_TRUE(waitUntilRunning());
  EXPECT_TRUE(pumpUntil([&] { return !readFile(release + L"\\started.txt").empty(); }, 3000));
  EXPECT_EQ("ours", readFile(release + L"\\started.txt"));
  EXPECT_TRUE(readFile(current + L"\\planted.txt").empty());
  EXPECT_EQ(remapped, typeIntoTarget("a"));
}

// With no main.lua at the start, one that appears in the current folder is
// no script of the program's; one that appears beside the executable runs.
TEST_F(Hostile, WithNoScriptOnlyTheProgramsFolderIsWatched) {
  const std::wstring base = makeFolder(nullptr);
  const std::wstring release = base + L"\\release";
  const std::wstring current = base + L"\\downloads";
  CreateDirectoryW(release.c_str(), NULL);
  CreateDirectoryW(current.c_str(), NULL);
  copyFolder(releaseFolderPath(), release);
  DeleteFileW((release + L"\\main.lua").c_str());
  program = Program{startProcess(release + L"\\tolvane.exe", L"", current), base};
  ASSERT_TRUE(waitUntilRunning());
  const std::string releaseName(release.begin(), release.end());
  auto script = [&](const char* mark) {
    return "do local f = io.open([[" + releaseName + "\\started.txt]], 'w') f:write('" + mark +
           "') f:close() end\n" + remapScript(mark, 'A', 'B').substr(started(mark).size());
  };
  writeFile(current + L"\\main.lua", script("current"));
  settle(1500);
  EXPECT_TRUE(readFile(release + L"\\started.txt").empty());
  writeFile(release + L"\\main.lua", script("beside"));
  EXPECT_TRUE(pumpUntil([&] { return readFile(release + L"\\started.txt") == "beside"; }, 3000));
  EXPECT_EQ(remapped, typed('A'));
}

// A failure's box is closed by the save that brings a good script; a later
// save that does not compile replaces the text of the box that is open.
TEST_F(Hostile, BoxesShowWhatIsTrueNow) {
  ASSERT_TRUE(startRunning("function main() error('broken') end"));
  EXPECT_EQ(mainFailureBox + L"\n\nmain.lua:1: broken", boxShown());
  ASSERT_TRUE(saveAndWait(file(L"main.lua"), remapScript("2", 'A', 'B'), "2"));
  EXPECT_TRUE(pumpUntil([&] { return programBox(program) == NULL; }, 5000)) << "the answered box is still open";

  writeFile(file(L"main.lua"), "function main()\n  local x =\nend\n");
  EXPECT_EQ(boxed(reloadFailureText) + L"\n\nmain.lua:3: unexpected symbol near 'end'", boxShown());
  writeFile(file(L"main.lua"), "\n\n\n\nfunction main(\n");
  const std::wstring newer = boxed(reloadFailureText) + L"\n\nmain.lua:6: <name> or '...' expected near '<eof>'";
  EXPECT_TRUE(pumpUntil([&] { return programBox(program) && boxText(programBox(program)) == newer; }, 3000))
      << describeWindow(programBox(program));
  EXPECT_EQ(remapped, typed('A'));
  ASSERT_TRUE(saveAndWait(file(L"main.lua"), remapScript("3", 'A', 'C'), "3"));
  EXPECT_TRUE(pumpUntil([&] { return programBox(program) == NULL; }, 5000)) << "the answered box is still open";
}

// A module in a subfolder of main.lua's, and a file that dofile runs from a
// folder elsewhere: a save of either reloads.
TEST_F(Hostile, AModuleSavedAnywhereReloads) {
  const std::wstring elsewhere = makeFolder(nullptr);
  const std::string elsewhereName(elsewhere.begin(), elsewhere.end());
  ASSERT_TRUE(startRunning(remapScript("0", 'A', 'B').c_str()));
  CreateDirectoryW(file(L"sub").c_str(), NULL);
  writeFile(file(L"sub\\target.lua"), "return 0x42");
  writeFile(elsewhere + L"\\mark.lua", "return '1'");
  const std::string script = "local mark = dofile([[" + elsewhereName + "\\mark.lua]])\n" +
                             "local to = require('sub.target')\n" +
                             "do local f = io.open('started.txt', 'w') f:write(mark .. to) f:close() end\n" +
                             remapScript("", 'A', 0).substr(started("").size());
  std::string withTarget = script;
  withTarget.replace(withTarget.find("vkCode = 0 end"), 14, "vkCode = to end");
  ASSERT_TRUE(saveAndWait(file(L"main.lua"), withTarget, "166"));
  EXPECT_EQ(remapped, typed('A'));
  ASSERT_TRUE(saveAndWait(file(L"sub\\target.lua"), "return 0x43", "167"));
  EXPECT_EQ((std::vector<std::string>{"down 43", "up 43"}), typed('A'));
  ASSERT_TRUE(saveAndWait(elsewhere + L"\\mark.lua", "return '2'", "267"));
  removeFolder(elsewhere);
}

// Space is tap Space, hold Shift, with a 3 s timeout: Space and B are
// pressed, main.lua is saved while Space is undecided, then both are
// released. The two presses that the old script held back go to the new one,
// which decides them as it would have without the save: B held inside Space
// for the whole save, and Space released first, is Shift+B.
TEST_F(Hostile, AReloadHandsTheHeldBackKeysOn) {
  const std::wstring folder = makeFolder(nullptr);
  copyFolder(releaseFolderPath(), folder);
  auto script = [](const char* mark) {
    return started(mark) + "local tv = require('tolvane')\n"
                           "tv.dual('space', {tap = 'space', hold = 'lshift', timeout = 3000})\n"
                           "tv.run()\n";
  };
  writeFile(folder + L"\\main.lua", script("1"));
  program = startProgram(folder, L"", NULL, folder + L"\\tolvane.exe");
  ASSERT_TRUE(waitUntilRunning());
  ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "1"; }, 2000));
  settle(300);
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  sendKey(VK_SPACE, 0x39, 0);
  sendKey('B', 0x30, 0);
  settle(100);
  EXPECT_TRUE(targetKeys().empty()) << testing::PrintToString(targetKeys());
  ASSERT_TRUE(saveAndWait(file(L"main.lua"), script("2"), "2"));
  ASSERT_TRUE(focusTargetWindow(target));
  sendKey(VK_SPACE, 0x39, KEYEVENTF_KEYUP);
  sendKey('B', 0x30, KEYEVENTF_KEYUP);
  pumpUntil([] { return targetKeys().size() >= 4; }, 2000);
  settle(200);
  EXPECT_EQ((std::vector<std::string>{"down 10", "down 42", "up 10", "up 42"}), targetKeys());
}

// A script blocked in os.execute, which no stop reaches: A waits for it,
// and passes to the system on its own once it has waited a second; B,
// pressed after that, passes at once. A save meanwhile is carried out when
// the call returns, and a box says so until the new script runs, which sees
// neither key.
TEST_F(Hostile, ABusyScriptLetsLaterKeysPassAndSaysTheReloadWaits) {
  const std::string blocking = started("1") + R"(
local blocked = false
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vk == 0x87 then
      if up and not blocked then blocked = true os.execute('notepad.exe') end
    else
      tolv_sendVkCode(vk, up)
    end
  end
end
)";
  ASSERT_TRUE(startRunning(blocking.c_str()));
  ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "1"; }, 2000));
  sendStroke(VK_F24);
  HWND notepad = NULL;
  ASSERT_TRUE(pumpUntil([&] { return (notepad = FindWindowW(L"Notepad", NULL)) != NULL; }, 15000));
  settle(300);
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  sendStroke('A');
  const DWORD pressed = GetTickCount();
  EXPECT_TRUE(pumpUntil([] { return targetKeys().size() >= 2; }, 1500)) << "A never came on its own";
  const DWORD waited = GetTickCount() - pressed;
  EXPECT_LE(900u, waited) << "A passed before the script was busy";
  EXPECT_GE(1300u, waited) << "A passed late";
  settle(200);
  sendStroke('B');
  EXPECT_TRUE(pumpUntil([] { return targetKeys().size() >= 4; }, 1000));
  EXPECT_EQ((std::vector<std::string>{"down 41", "up 41", "down 42", "up 42"}), targetKeys());

  writeFile(file(L"main.lua"), remapScript("2", 'C', 'D'));
  EXPECT_EQ(boxed(reloadWaitsText), boxShown());
  EXPECT_NE("2", readFile(file(L"started.txt")));
  PostMessageW(notepad, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "2"; }, 5000));
  EXPECT_TRUE(pumpUntil([&] { return programBox(program) == NULL; }, 5000))
      << "the box that said so is still open";
  settle(300);
  EXPECT_EQ(4u, targetKeys().size()) << "a key came twice: " << testing::PrintToString(targetKeys());
}

}  // namespace
