-- Sleeps and waits on a coarse timer: each line shows the call, the clock
-- before it and after it.
local function show(label, before) print(label .. " " .. before .. " -> " .. tolv_getTime()) end

function main()
  local t = tolv_getTime()
  tolv_sleep(1)
  show("sleep(1)", t)
  t = tolv_getTime()
  tolv_sleep(16)
  show("sleep(16)", t)
  t = tolv_getTime()
  print("wait(20) " .. tostring(tolv_waitInput(20)) .. " " .. t .. " -> " .. tolv_getTime())
  t = tolv_getTime()
  print("wait(100), a key at 70 " .. tostring(tolv_waitInput(100)) .. " " .. t .. " -> " .. tolv_getTime())
  tolv_inputArray_erase(0)
  t = tolv_getTime()
  tolv_sleep(1)
  show("sleep(1)", t)
  tolv_waitInput()
end
