-- What the dual-role keys' rules read of what was typed before: at F12
-- (taken by a hook, sending nothing) the kind of place the next key comes to.
local tv = require("tolvane")
local typed = require("tolvane.typed")

tv.hook(function(ev)
  if ev.name ~= "f12" then return false end
  if not ev.up then print(typed.context()) end
  return true
end)
tv.run()
