-- Space is tap Space, hold Shift, with a 3 s timeout, and A and S a chord:
-- each time the library tells what it holds back, the list is printed, one
-- event as vk:scan:up:time.
local tv = require("tolvane")
function tolv_heldBack(...)
  local values, shown = {...}, {}
  for i = 1, #values, 4 do
    shown[#shown + 1] = string.format("%x:%x:%s:%d", values[i], values[i + 1], tostring(values[i + 2]), values[i + 3])
  end
  print("held back: " .. (#shown > 0 and table.concat(shown, " ") or "none"))
end
tv.dual("space", {tap = "space", hold = "lshift", timeout = 3000})
tv.chord({"a", "s"}, "x")
tv.run()
