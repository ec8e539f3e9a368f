// The mouse, end to end: clicks, turns and moves from xdotool (XTEST, a
// physical mouse to Wine) over a window of this suite's, which records each
// button message with its modifiers (MK_CONTROL, MK_SHIFT) and its place,
// every move's place and the characters typed into it. Clicks over the bare
// root window reach no hook, so the window covers every place clicked.
//
// Under Wine with a mouse hook installed, a move that SendInput sends is
// seen by the windows but does not move the X pointer, and comes out scaled:
// the program's moves are checked by the window's WM_MOUSEMOVE, not by the
// pointer.

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

constexpr int areaLeft = 300, areaTop = 120, areaWidth = 640, areaHeight = 480;

struct Move {
  DWORD time;
  POINT at;
};

std::vector<std::string> buttons;  // "ldown ctrl 400,300", "x1up 500,200", "wheel -120 400,300"
std::vector<Move> moves;
std::wstring typed;

std::string modifiers(WPARAM wParam) {
  std::string text;
  if (LOWORD(wParam) & MK_CONTROL) text += " ctrl";
  if (LOWORD(wParam) & MK_SHIFT) text += " shift";
  return text;
}

std::string place(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// A button message's place is in the window's client coordinates, a wheel's
// on the screen.
std::string buttonEvent(HWND window, const char* name, WPARAM wParam, LPARAM lParam) {
  POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window, &at);
  return name + modifiers(wParam) + place(at.x, at.y);
}

const char* buttonName(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return "ldown";
    case WM_LBUTTONUP:
      return "lup";
    case WM_RBUTTONDOWN:
      return "rdown";
    case WM_RBUTTONUP:
      return "rup";
    case WM_MBUTTONDOWN:
      return "mdown";
    case WM_MBUTTONUP:
      return "mup";
    case WM_XBUTTONDOWN:
      return HIWORD(wParam) == XBUTTON1 ? "x1down" : "x2down";
    case WM_XBUTTONUP:
      return HIWORD(wParam) == XBUTTON1 ? "x1up" : "x2up";
  }
  return nullptr;
}

LRESULT CALLBACK areaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const char* name = buttonName(message, wParam)) {
    buttons.push_back(buttonEvent(window, name, wParam, lParam));
    return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP ? TRUE : 0;
  }
  switch (message) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      buttons.push_back(std::string(message == WM_MOUSEWHEEL ? "wheel " : "hwheel ") +
                        std::to_string(GET_WHEEL_DELTA_WPARAM(wParam)) + modifiers(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &at);
      moves.push_back(Move{GetTickCount(), at});
      return 0;
    }
    case WM_CHAR:
      typed += static_cast<wchar_t>(wParam);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND area = NULL;

// The ring events the script read, written down by it as "01 down", "41 up".
const char loggingPart[] = R"(
local log = assert(io.open("events.log", "w"))
local function note(vk, up) log:write(string.format("%02X %s\n", vk, up and "up" or "down")) log:flush() end
)";

// Captures the buttons when asked; each button goes back where it was made,
// each key by its scan code; F5's release computes for 5 s; J presses the
// left button where the pointer is and never lets it go; F1 ends with
// os.exit(3), F2 with an error.
const char rawScript[] = R"(
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, sc, up = tolv_inputArray_at(0)
    local kind, x, y = tolv_inputArray_mouse(0)
    tolv_inputArray_erase(0)
    note(vk, up)
    if kind == "button" then tolv_sendVkCode(vk, up, x, y)
    elseif vk == 0x74 then if up then local t = tolv_getTime() while tolv_getTime() - t < 5000 do end end
    elseif vk == 0x4A then if not up then tolv_sendVkCode(1) end
    elseif vk == 0x70 then os.exit(3)
    elseif vk == 0x71 then error("F2")
    else tolv_sendScanCode(sc, up) end
  end
end
)";

std::string script(bool capture) {
  return std::string(loggingPart) + (capture ? "tolv_captureMouse(true)\n" : "") + rawScript;
}

class Mouse : public Tolvane {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = areaProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"TolvaneE2eMouseArea";
    RegisterClassW(&windowClass);
    area = CreateWindowExW(0, windowClass.lpszClassName, L"mouse", WS_POPUP | WS_VISIBLE, areaLeft, areaTop,
                           areaWidth, areaHeight, NULL, NULL, windowClass.hInstance, NULL);
  }
  static void TearDownTestSuite() { DestroyWindow(area); }

  void SetUp() override {
    Tolvane::SetUp();
    ASSERT_NE(HWND{NULL}, area);
  }

  void TearDown() override {
    xdotool("keyup d keyup f keyup j");
    Tolvane::TearDown();
  }

  // The release in a fresh folder, with this main.lua, the library beside it.
  testing::AssertionResult startWith(const std::string& mainLua) {
    const std::wstring folder = copyToFreshFolder(releaseFolderPath());
    writeFile(folder + L"\\main.lua", mainLua);
    program = startProgram(folder, L"", NULL, folder + L"\\tolvane.exe");
    return waitUntilRunning();
  }

  testing::AssertionResult startWithExample(const wchar_t* example) {
    const std::string text = readFile(releaseFolderPath() + L"\\examples\\" + example + L".lua");
    if (text.empty()) return testing::AssertionFailure() << "the release has no example";
    return startWith(text);
  }

  // The area in front with the focus, the pointer on it at (x, y), nothing recorded.
  void ready(int x = 500, int y = 300) {
    SetForegroundWindow(area);
    SetFocus(area);
    movePointer(x, y);
    ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == area; })) << describeDesktop();
    settle(100);
    buttons.clear();
    moves.clear();
    typed.clear();
  }

  bool buttonsCame(size_t count, DWORD timeout = 5000) {
    return pumpUntil([&] { return buttons.size() >= count; }, timeout);
  }

  std::string scriptLog() {
    std::string text = readFile(program.folder + L"\\events.log");
    std::erase(text, '\r');
    return text;
  }
};

std::string listed(const std::vector<std::string>& events) {
  std::string out;
  for (const std::string& e : events) out += "\n  " + e;
  return out;
}

// Hold D of the home-row modifiers, click 100 ms later: one Ctrl+click where
// the pointer is, and no "d".
TEST_F(Mouse, HomeRowCtrlClick) {
  ASSERT_TRUE(startWithExample(L"home-row-mods"));
  ready(520, 330);
  ASSERT_EQ(0, xdotool("keydown d sleep 0.1 click 1 sleep 0.05 keyup d"));
  ASSERT_TRUE(buttonsCame(2)) << listed(buttons);
  settle(400);
  EXPECT_EQ((std::vector<std::string>{"ldown ctrl 520,330", "lup ctrl 520,330"}), buttons) << listed(buttons);
  EXPECT_EQ(L"", typed);
}

// Right after typing, the same: the letters, then one Ctrl+click.
TEST_F(Mouse, HomeRowCtrlClickRightAfterTyping) {
  ASSERT_TRUE(startWithExample(L"home-row-mods"));
  ready(560, 300);
  ASSERT_EQ(0, xdotool("key --delay 60 a s sleep 0.03 keydown d sleep 0.1 click 1 sleep 0.05 keyup d"));
  ASSERT_TRUE(buttonsCame(2)) << listed(buttons);
  settle(400);
  EXPECT_EQ((std::vector<std::string>{"ldown ctrl 560,300", "lup ctrl 560,300"}), buttons) << listed(buttons);
  EXPECT_EQ(L"as", typed);
}

// Hold F, click, release F, then type: a Shift+click, then the letters as typed.
TEST_F(Mouse, HomeRowShiftClickThenLetters) {
  ASSERT_TRUE(startWithExample(L"home-row-mods"));
  ready(610, 250);
  ASSERT_EQ(0, xdotool("keydown f sleep 0.15 click 1 sleep 0.05 keyup f sleep 0.5 type --delay 80 'ab'"));
  ASSERT_TRUE(pumpUntil([] { return typed.size() >= 2; })) << listed(buttons);
  settle(300);
  EXPECT_EQ((std::vector<std::string>{"ldown shift 610,250", "lup shift 610,250"}), buttons) << listed(buttons);
  EXPECT_EQ(L"ab", typed);
}

// A script that does not capture the mouse: the clicks pass, the pointer
// moves, and the script reads no mouse event, only the key typed after.
TEST_F(Mouse, CaptureOffPassesEverything) {
  ASSERT_TRUE(startWith(script(false)));
  ready(400, 200);
  ASSERT_EQ(0, xdotool("click 1 mousemove 450 260 click 3 click 8 key x"));
  ASSERT_TRUE(pumpUntil([] { return typed == L"x"; })) << listed(buttons);
  settle(300);
  EXPECT_EQ((std::vector<std::string>{"ldown 400,200", "lup 400,200", "rdown 450,260", "rup 450,260",
                                      "x1down 450,260", "x1up 450,260"}),
            buttons)
      << listed(buttons);
  EXPECT_TRUE(
      std::any_of(moves.begin(), moves.end(), [](const Move& m) { return m.at.x == 450 && m.at.y == 260; }));
  EXPECT_EQ("58 down\n58 up\n", scriptLog());
}

// Capture on while the script computes for 5 s, from F5's release: the
// pointer moves the whole time; the clicks made meanwhile wait for it, then
// come out in order, once each, where they were made. Seven whole clicks fit
// in the ring. They come in one request to the X server, within the busy
// rule's time of the first, the oldest event waiting, however busy the
// machine is.
TEST_F(Mouse, ClicksWaitForABusyScriptAndLandWhereMade) {
  ASSERT_TRUE(startWith(script(true)));
  ready(320, 140);
  ASSERT_EQ(0, xdotool("key F5"));
  ASSERT_TRUE(pumpUntil([&] { return scriptLog() == "74 down\n74 up\n"; })) << "the script's log:\n"
                                                                           << scriptLog();
  std::vector<std::string> expected;
  std::string places;
  for (int i = 0; i < 7; ++i) {
    const int x = 340 + 80 * i, y = 160 + 50 * i;
    places += " " + std::to_string(x) + "," + std::to_string(y);
    expected.push_back("ldown" + place(x, y));
    expected.push_back("lup" + place(x, y));
  }
  ASSERT_EQ(0, runUnix("python3 " TOLVANE_CLICKS_SCRIPT + places));
  settle(200);
  EXPECT_TRUE(buttons.empty()) << "clicks before the script took them:" << listed(buttons);
  EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [](const Move& m) {
    return m.at.x == 820 && m.at.y == 460;
  })) << "the pointer did not move while the script was busy";
  ASSERT_TRUE(buttonsCame(expected.size(), 10000)) << listed(buttons);
  settle(300);
  EXPECT_EQ(expected, buttons) << listed(buttons);
}

// A button the script pressed is released at a pause, at the exit item, at
// os.exit, at a failure (before its box, which opens in the screen's middle,
// away from the pointer) and at a reload.
TEST_F(Mouse, AButtonTheScriptPressedIsReleased) {
  enum How { pause, exitItem_, osExit, failure, reload };
  const struct {
    const char* label;
    How how;
  } cases[] = {{"a pause", pause},
               {"the exit item", exitItem_},
               {"os.exit", osExit},
               {"a failure", failure},
               {"a reload", reload}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (&c != cases) endProgram(program);
    ASSERT_TRUE(startWith(script(false)));
    ready(360, 150);
    ASSERT_EQ(0, xdotool("key j"));
    ASSERT_TRUE(buttonsCame(1)) << listed(buttons);
    switch (c.how) {
      case pause:
        ASSERT_TRUE(togglePause());
        break;
      case exitItem_:
        ASSERT_TRUE(choose(exitItem));
        ASSERT_TRUE(waitForExit(program));
        break;
      case osExit:
        ASSERT_EQ(0, xdotool("key F1"));
        ASSERT_TRUE(waitForExit(program));
        break;
      case failure:
        ASSERT_EQ(0, xdotool("key F2"));
        break;
      case reload:
        writeFile(program.folder + L"\\main.lua", script(false) + "-- saved again\n");
        break;
    }
    EXPECT_TRUE(buttonsCame(2)) << listed(buttons);
    EXPECT_EQ("ldown", buttons[0].substr(0, 5)) << listed(buttons);
    EXPECT_EQ("lup", buttons.size() > 1 ? buttons[1].substr(0, 3) : "") << listed(buttons);
  }
}

// X1 remapped to a key: the key is typed, and no X1 message comes.
TEST_F(Mouse, X1RemappedToAKey) {
  ASSERT_TRUE(startWith("local tv = require('tolvane')\ntv.remap{xbutton1 = 'a'}\ntv.run()\n"));
  ready(480, 280);
  ASSERT_EQ(0, xdotool("click 8 click 9"));
  ASSERT_TRUE(pumpUntil([] { return typed == L"a" && buttons.size() >= 2; })) << listed(buttons);
  settle(300);
  EXPECT_EQ(L"a", typed);
  EXPECT_EQ((std::vector<std::string>{"x2down 480,280", "x2up 480,280"}), buttons) << listed(buttons);
}

// The program's moves as a low-level hook of this process sees them, one
// call each (the window's WM_MOUSEMOVE are coalesced): installed before the
// program's, it is called after it.
std::vector<Move> hooked;

LRESULT CALLBACK movesHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  const MSLLHOOKSTRUCT* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
  if (nCode >= 0 && wParam == WM_MOUSEMOVE && (mouse->flags & LLMHF_INJECTED))
    hooked.push_back(Move{mouse->time, mouse->pt});
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

// The steps between the moves: each from the place before.
std::vector<POINT> steps(const std::vector<Move>& list) {
  std::vector<POINT> out;
  for (size_t i = 1; i < list.size(); ++i)
    out.push_back(POINT{list[i].at.x - list[i - 1].at.x, list[i].at.y - list[i - 1].at.y});
  return out;
}

// The mouse keys example: while 無変換 is held, each of I J K L moves the
// pointer its way, in steps that grow the longer it is held, and the moves
// reach the window under it. Wine puts its pointer back where X has it now
// and then: a step against the way is that.
TEST_F(Mouse, MouseKeysMoveTheWayHeldFasterAndFaster) {
  HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, movesHookProc, GetModuleHandleW(NULL), 0);
  ASSERT_NE(HHOOK{NULL}, hook);
  ASSERT_TRUE(startWithExample(L"mouse-keys"));
  const struct {
    const char* key;
    int dx, dy;
  } ways[] = {{"l", 1, 0}, {"j", -1, 0}, {"i", 0, -1}, {"k", 0, 1}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.key);
    ready(640, 512);  // the middle: half a second's steps stay on the screen
    hooked.clear();
    ASSERT_EQ(0, xdotool(std::string("keydown Muhenkan sleep 0.1 keydown ") + way.key + " sleep 0.5 keyup " +
                         way.key + " sleep 0.05 keyup Muhenkan"));
    settle(200);
    const std::vector<POINT> all = steps(hooked);
    std::vector<int> along;  // each step's length the way held, in order
    size_t across = 0;
    for (const POINT& s : all) {
      const int forward = s.x * way.dx + s.y * way.dy;
      const int sideways = way.dx ? s.y : s.x;
      if (forward > 0) along.push_back(forward);
      if (sideways != 0) ++across;
    }
    std::string shown;
    for (const POINT& st : all) shown += " " + std::to_string(st.x) + "," + std::to_string(st.y);
    SCOPED_TRACE(shown);
    ASSERT_GE(along.size(), 20u) << "moves: " << hooked.size();
    EXPECT_LE(across, all.size() / 10) << "steps off the way";
    const size_t third = along.size() / 3;
    double early = 0, late = 0;
    for (size_t i = 0; i < third; ++i) early += along[i];
    for (size_t i = along.size() - third; i < along.size(); ++i) late += along[i];
    EXPECT_GT(late, early * 1.5) << "the steps did not grow: " << early << " then " << late;
    ASSERT_GE(moves.size(), 2u) << "no move reached the window";
    const int reached = (moves.back().at.x - 640) * way.dx + (moves.back().at.y - 512) * way.dy;
    EXPECT_GT(reached, 0) << "the window's last move is not the way held";
  }
  UnhookWindowsHookEx(hook);
}

// A click that a script holds back (it tells tolv_heldBack of each button
// event it takes and sends none) when main.lua is saved, the pointer moved
// away meanwhile: the next script, handed the click with its place, sends it
// where it was made.
TEST_F(Mouse, AClickHeldBackAtASaveLandsWhereMade) {
  const std::string holding = R"(
tolv_captureMouse(true)
local held = {}
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, sc, up, time = tolv_inputArray_at(0)
    local kind, x, y = tolv_inputArray_mouse(0)
    tolv_inputArray_erase(0)
    if kind == "button" then
      for _, value in ipairs({vk, sc, up, time, kind, x, y, false}) do held[#held + 1] = value end
      tolv_heldBack(unpack(held))
    else
      tolv_sendScanCode(sc, up)
    end
  end
end
)";
  auto mark = [](const char* text) {
    return std::string("do local f = io.open('started.txt', 'w') f:write('") + text + "') f:close() end\n";
  };
  ASSERT_TRUE(startWith(mark("1") + holding));
  const std::wstring startedFile = program.folder + L"\\started.txt";
  ASSERT_TRUE(pumpUntil([&] { return readFile(startedFile) == "1"; }, 2000));
  ready(400, 200);
  ASSERT_EQ(0, xdotool("click 1"));
  settle(200);
  EXPECT_TRUE(buttons.empty()) << listed(buttons);
  movePointer(600, 400);
  writeFile(program.folder + L"\\main.lua", mark("2") + script(true));
  ASSERT_TRUE(pumpUntil([&] { return readFile(startedFile) == "2"; }, 3000));
  EXPECT_TRUE(buttonsCame(2)) << listed(buttons);
  settle(200);
  EXPECT_EQ((std::vector<std::string>{"ldown 400,200", "lup 400,200"}), buttons) << listed(buttons);
}

}  // namespace
