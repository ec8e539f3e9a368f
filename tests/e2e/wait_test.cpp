// A script that waits for each key with tolv_waitInput, in the whole
// program: a key wakes it at once, whatever its limit; with nothing coming
// the wait ends at its limit; and no wake-up is lost, which a flood cannot
// show (the next key wakes the script again): here each key comes alone,
// after the script has gone back to waiting.

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

// Waits with the given limit, then sends every key on, A as B.
std::string waitingRemapScript(const char* limit) {
  return std::string("function main()\n  tolv_waitInput(") + limit + R"()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x41 then vkCode = 0x42 end
    tolv_sendVkCode(vkCode, keyUp)
  end
end
)";
}

// The chunk waits 300 ms with nothing coming and writes what it got and how
// long it waited; then main waits for keys.
const char limitScript[] = R"(
local began = tolv_getTime()
local arrived = tolv_waitInput(300)
local waited = (tolv_getTime() - began) % 4294967296
local f = io.open("waited.txt", "w")
f:write(tostring(arrived), " ", waited >= 300 and waited < 2000 and "within" or tostring(waited))
f:close()
function main() tolv_waitInput() end
)";

class Wait : public Tolvane {
 protected:
  // One key from another program, alone; whether the test window got its B
  // within the time.
  bool keyArrivesWithin(DWORD milliseconds) {
    clearTarget();
    sendStroke('A');
    return pumpUntil([] { return targetKeys().size() >= 2; }, milliseconds) && targetKeys() == remapped;
  }
};

TEST_F(Wait, AKeyEndsALongWaitAtOnce) {
  ASSERT_TRUE(startRunning(waitingRemapScript("60000").c_str()));
  ASSERT_TRUE(focusTargetWindow(target));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(keyArrivesWithin(1000)) << "key " << i;
}

TEST_F(Wait, WithNothingComingTheWaitEndsAtItsLimit) {
  program = startProgram(makeFolder(limitScript));
  EXPECT_TRUE(pumpUntil([&] { return readFile(program.folder + L"\\waited.txt") == "false within"; }, 5000))
      << readFile(program.folder + L"\\waited.txt");
}

// Each key is sent once the previous one has come through, so the script is
// back in its wait without a limit: a lost wake-up would leave the key there.
TEST_F(Wait, NoWakeUpIsLost) {
  ASSERT_TRUE(startRunning(waitingRemapScript("").c_str()));
  ASSERT_TRUE(focusTargetWindow(target));
  int late = 0;
  for (int round = 0; round < 300; ++round)
    if (!keyArrivesWithin(100)) ++late;
  EXPECT_EQ(late, 0);
}

}  // namespace
