-- tv.isDown as of the event being handled: in a hook, as the event comes;
-- in a rule, as the event is replayed after a dual-role key's decision.
local tv = require("tolvane")

tv.dual("space", {tap = "space", hold = "lshift", decide = "timeout", timeout = 500,
                  quickTap = false, priorIdle = false, hands = false})

local function show(ev, where)
  print(("%s %s %s: lctrl %s, g %s, x %s"):format(where, ev.name, ev.up and "up" or "down",
        tostring(tv.isDown("lctrl")), tostring(tv.isDown("g")), tostring(tv.isDown("x"))))
end
tv.hook(function(ev)
  if ev.name == "g" then show(ev, "hook") end
end)
tv.run(function(ev)
  if ev.name == "g" then show(ev, "rule") end
end)
