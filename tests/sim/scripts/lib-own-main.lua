-- A main of the script's own, on the library's two calls: tv.tick fires the
-- timers due and says how long to wait, tv.handle takes each event; the
-- guide's five lines.
local tv = require("tolvane")

tv.dual("space", {tap = "space", hold = "lshift", timeout = 300})
tv.remap{t = function() tv.after(200, function() print(tv.now() .. " timer") end) end}

function main()
  tolv_waitInput(tv.tick())
  while tolv_inputArray_size() > 0 do
    tv.handle(tolv_inputArray_at(0)) tolv_inputArray_erase(0) end
end
