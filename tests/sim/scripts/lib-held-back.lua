-- Space is tap Space, hold Shift, with a 3 s timeout, and A and S a chord:
-- each time the library tells what it holds back, the list is printed, one
-- event as vk:scan:up:time, a mouse event's kind, place and delta after it.
local tv = require("tolvane")
function tolv_heldBack(...)
  local values, shown = {...}, {}
  for i = 1, select("#", ...), 8 do
    local event = string.format("%x:%x:%s:%d", values[i], values[i + 1], tostring(values[i + 2]), values[i + 3])
    if values[i + 4] then
      event = event .. string.format(":%s@%s,%s", values[i + 4], tostring(values[i + 5]), tostring(values[i + 6]))
      if values[i + 7] then event = event .. ":" .. values[i + 7] end
    end
    shown[#shown + 1] = event
  end
  print("held back: " .. (#shown > 0 and table.concat(shown, " ") or "none"))
end
tv.dual("space", {tap = "space", hold = "lshift", timeout = 3000})
tv.chord({"a", "s"}, "x")
tv.run()
