// Edit, save, see: main.lua saved while the program runs is compiled, and
// the running script is stopped and replaced by it; one that does not
// compile leaves the running one alone and says why in a box. Each new
// script writes started.txt as its chunk runs, so that the test knows when
// it has taken over.

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

// Sends each key on, `from` as `to`; the chunk first writes `mark`
// (started.txt's text) once it runs.
std::string remapScript(const char* mark, int from, int to) {
  return std::string("local f = io.open('started.txt', 'w') f:write('") + mark + R"(') f:close()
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

// A main that never ends a call by itself, each its own way; the chunk
// reads keys once, so that those typed later wait in the ring.
const struct {
  const char* label;
  const char* script;
} stuckScripts[] = {
    {"spinning", "tolv_inputArray_size() function main() while true do end end"},
    {"spinning under pcall",
     "tolv_inputArray_size() function main() while true do pcall(function() while true do end end) end end"},
    {"sleeping", "tolv_inputArray_size() function main() tolv_sleep(600000) end"},
    {"waiting", "tolv_inputArray_size() function main() tolv_waitInput() tolv_sleep(600000) end"},
    {"waiting with a limit", "tolv_inputArray_size() function main() tolv_waitInput(600000) end"},
};

class Reload : public Tolvane {
 protected:
  std::wstring file(const wchar_t* name) { return program.folder + L"\\" + name; }

  // Saves main.lua and waits for the new script's chunk to have run.
  testing::AssertionResult saveAndWait(const std::string& script, const char* mark) {
    writeFile(file(L"main.lua"), script);
    if (pumpUntil([&] { return readFile(file(L"started.txt")) == mark; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waited 5 s for the saved script's chunk to write \"" << mark
                                       << "\" to started.txt; it holds \"" << readFile(file(L"started.txt"))
                                       << "\"\n"
                                       << describeStart();
  }

  std::vector<std::string> typed(WORD vk) {
    EXPECT_TRUE(focusTargetWindow(target));
    clearTarget();
    sendStroke(vk);
    pumpUntil([] { return targetKeys().size() >= 2; }, 1000);
    return targetKeys();
  }
};

TEST_F(Reload, ASavedMappingApplies) {
  ASSERT_TRUE(startRunning(remapScript("1", 'A', 'B').c_str()));
  EXPECT_EQ(remapped, typed('A'));
  ASSERT_TRUE(saveAndWait(remapScript("2", 'A', 'C'), "2"));
  EXPECT_EQ((std::vector<std::string>{"down 43", "up 43"}), typed('A'));
}

// The box tells the line; it stops no key, and only one is open at a time.
TEST_F(Reload, ASyntaxErrorKeepsTheOldMappingAndSaysWhere) {
  ASSERT_TRUE(startRunning(remapScript("1", 'A', 'B').c_str()));
  writeFile(file(L"main.lua"), "function main()\n  local x =\nend\n");
  const std::wstring expected = boxed(reloadFailureText) + L"\n\nmain.lua:3: unexpected symbol near 'end'";
  EXPECT_EQ(expected, boxShown());
  EXPECT_EQ(remapped, typed('A'));
  writeFile(file(L"main.lua"), "function main(\n");
  settle(800);
  int boxes = 0;
  for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    wchar_t className[16] = {};
    GetClassNameW(w, className, 16);
    if (process == program.process.dwProcessId && std::wstring(className) == L"#32770") ++boxes;
  }
  EXPECT_EQ(1, boxes);
  EXPECT_EQ(remapped, typed('A'));
}

// J held as B by the old script comes up when the new one takes over.
TEST_F(Reload, AKeyTheOldScriptHeldIsReleased) {
  ASSERT_TRUE(startRunning(R"(
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x4A and not keyUp then tolv_sendVkCode(0x42, false) end
  end
end
)"));
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  sendStroke('J');
  ASSERT_TRUE(pumpUntil([] { return targetKeys().size() >= 1; }, 1000)) << "J's press did not arrive as B's";
  ASSERT_TRUE(saveAndWait(remapScript("2", 'A', 'C'), "2"));
  EXPECT_TRUE(pumpUntil([] { return targetKeys().size() >= 2; }, 1000));
  EXPECT_EQ((std::vector<std::string>{"down 42", "up 42"}), targetKeys());
}

// The old script reads no more keys: A and B wait in the ring, and the new
// script sends them on as C and D, in order, once. E, typed after the stop
// while the new script's chunk waits for go.txt, which the test writes once
// E has passed, passes to the system unchanged, ahead of them.
TEST_F(Reload, KeysInTheRingGoToTheNewScriptAndLaterOnesPass) {
  ASSERT_TRUE(startRunning("tolv_inputArray_size() function main() tolv_sleep(600000) end"));
  ASSERT_TRUE(focusTargetWindow(target));
  clearTarget();
  sendStroke('A');
  sendStroke('B');
  settle(200);
  EXPECT_TRUE(targetKeys().empty());
  std::string script = remapScript("2", 'A', 'C');
  script.insert(script.find("tolv_sendVkCode"), "if vkCode == 0x42 then vkCode = 0x44 end ");
  script.insert(script.find("function main()"), "while not io.open('go.txt') do tolv_sleep(5) end\n");
  ASSERT_TRUE(saveAndWait(script, "2"));
  sendStroke('E');  // the hook has passed it when SendInput returns
  writeFile(file(L"go.txt"), "");
  pumpUntil([] { return targetKeys().size() >= 6; }, 2000);
  settle(200);
  EXPECT_EQ((std::vector<std::string>{"down 45", "up 45", "down 43", "up 43", "down 44", "up 44"}), targetKeys());
}

TEST_F(Reload, AReloadAfterAFailureRunsAgain) {
  ASSERT_TRUE(startRunning("function main() error('broken') end"));
  EXPECT_EQ(mainFailureBox + L"\n\nmain.lua:1: broken", boxShown());
  ASSERT_TRUE(saveAndWait(remapScript("2", 'A', 'B'), "2"));
  EXPECT_EQ(remapped, typed('A'));
}

// Saved in UTF-16, as older Notepad's "Unicode": the box says to save it
// as UTF-8; saved again so, with a byte-order mark, it runs.
TEST_F(Reload, AFileInUtf16IsToBeSavedAsUtf8) {
  const std::string utf16("\xFF\xFE-\0-\0\n\0", 8);
  program = startProgram(makeFolder(utf16));
  EXPECT_EQ(loadFailureBox +
                L"\n\nmain.lua \u306F UTF-16 \u3067\u4FDD\u5B58\u3055\u308C\u3066\u3044\u307E\u3059\uFF0E"
                L"UTF-8 \u3067\u4FDD\u5B58\u3057\u3066\u304F\u3060\u3055\u3044\uFF0E",
            boxShown());
  ASSERT_TRUE(saveAndWait("\xEF\xBB\xBF" + remapScript("2", 'A', 'B'), "2"));
}

TEST_F(Reload, AStuckMainIsStopped) {
  for (const auto& c : stuckScripts) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(startRunning(c.script));
    settle(100);
    EXPECT_TRUE(saveAndWait(remapScript("2", 'A', 'B'), "2"));
    EXPECT_EQ(remapped, typed('A'));
    endProgram(program);
  }
}

// The chunk of each script that runs adds a line to runs.txt. Two saves are
// quick when the second comes within the settling time of the first: a test
// held up longer between them (on a busy machine) has made two slow saves,
// which reload twice, and tries again.
TEST_F(Reload, TwoQuickSavesGiveOneReload) {
  constexpr DWORD reloadSettleTime = 300;  // ms: the program's, from the guide
  const std::string counting = "local f = io.open('runs.txt', 'ab') f:write('%s\\n') f:close() ";
  auto script = [&](const char* mark) {
    char chunk[256];
    std::snprintf(chunk, sizeof chunk, counting.c_str(), mark);
    return chunk + remapScript(mark, 'A', 'B');
  };
  DWORD apart = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(startRunning(script("1").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"runs.txt")) == "1\n"; }, 2000));
    const DWORD first = GetTickCount();
    writeFile(file(L"main.lua"), script("2"));
    settle(50);
    writeFile(file(L"main.lua"), script("3"));
    apart = GetTickCount() - first;
    ASSERT_TRUE(pumpUntil([&] { return readFile(file(L"started.txt")) == "3"; }))
        << "started.txt holds \"" << readFile(file(L"started.txt")) << "\"";
    settle(600);
    if (apart < reloadSettleTime - 100) {
      EXPECT_EQ("1\n3\n", readFile(file(L"runs.txt"))) << "the saves " << apart << " ms apart";
      return;
    }
    endProgram(program);
  }
  FAIL() << "no two saves less than " << reloadSettleTime - 100 << " ms apart in three attempts, the last "
         << apart << " ms";
}

}  // namespace
