-- main fails on its third call, after sending a key in each.
local calls = 0

function main()
  calls = calls + 1
  tolv_sendVkCode(0x30 + calls)
  if calls == 3 then error("third call") end
  tolv_sleep(10)
end
