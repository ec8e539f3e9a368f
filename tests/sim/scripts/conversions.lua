-- How the three send functions read their two arguments, and how many
-- results each function gives.
dofile("tests/sim/scripts/show.lua")
local done = false

function main()
  if done then return tolv_sleep(1) end
  done = true
  show("up argument")
  tolv_sendVkCode(0x41)
  tolv_sendVkCode(0x41, true)
  tolv_sendVkCode(0x41, 0)
  tolv_sendVkCode(0x41, "")
  tolv_sendVkCode(0x41, false)
  tolv_sendVkCode(0x41, nil, true)
  show("code argument")
  tolv_sendVkCode(65.9)
  tolv_sendVkCode(-65.9)
  tolv_sendVkCode("65")
  tolv_sendVkCode(" 0x41 ")
  tolv_sendVkCode("abc")
  tolv_sendVkCode({})
  tolv_sendVkCode(true)
  tolv_sendVkCode(-1)
  tolv_sendVkCode(0x141)
  tolv_sendVkCode(0x10041)
  tolv_sendVkCode(math.huge)
  tolv_sendVkCode(0 / 0)
  tolv_sendVkCode(2 ^ 63)
  show("scan codes")
  tolv_sendScanCode(0xE01D)
  tolv_sendScanCode(0xE01D, true)
  tolv_sendScanCode(0x11D)
  tolv_sendScanCode(0x2000, 1)
  tolv_sendScanCode(0x1FF3A)
  show("characters")
  tolv_sendUnicodeCharacter(0xE9)
  tolv_sendUnicodeCharacter(0x130A2, true)
  tolv_sendUnicodeCharacter(0xD83D)
  tolv_sendUnicodeCharacter(0x20)
  tolv_sendUnicodeCharacter("0x3042")
  show("result counts", select("#", tolv_sendVkCode(0x42)), select("#", tolv_sendScanCode(0x30, true)),
       select("#", tolv_sendUnicodeCharacter(0x62)), select("#", tolv_enableIme()),
       select("#", tolv_disableIme()), select("#", tolv_isImeEnabled()), select("#", tolv_sleep(1)),
       select("#", tolv_getTime()), select("#", tolv_inputArray_size()))
  show("result types", type(tolv_isImeEnabled(1)), type(tolv_getTime()), type(tolv_inputArray_size()))
end
