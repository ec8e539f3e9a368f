-- The library's timers and its main: main waits with tolv_waitInput until a
-- key comes or the next timer falls due, so each fires on time; a timer set
-- by a timer, a cancelled one, and the clock's wrap to 0.
local tv = require("tolvane")

local start = tv.now()
local function show(label) print((tv.now() - start) % 2^32 .. " " .. label) end

tv.after(100, function(due) show("after 100, due at " .. (due - start) % 2^32) end)
local cancelled = tv.after(50, function() show("never") end)
cancelled.cancel()
tv.after(30, function()
  show("after 30")
  tv.after(30, function() show("30 more") end)
end)
tv.run(function(ev)
  show("key " .. ev.name)
  return false
end)
