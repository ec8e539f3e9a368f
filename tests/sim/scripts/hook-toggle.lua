-- Alt+G taken by a hook, which sends nothing for it: the Alt held on
-- the keyboard must not come out as a lone Alt at its release.
local tv = require("tolvane")
local on = true
tv.hook(function(ev)
  if ev.name == "g" and not ev.up and tv.isDown("alt") then
    on = not on
    return true
  end
end)
tv.run()
