-- The library's actions and rules together: a list of keys, a swallowed key,
-- a dual-role key with a layer and one with a function tap and a timeout,
-- a layer turned on by hand, and tv.run's own rule for the rest. The cases
-- follow each other closely: the letter key's streak and quick-tap rules
-- are off.
local tv = require("tolvane")

local nav = tv.layer{i = "up", k = "down"}
local numbers = tv.layer{j = "1"}
tv.remap{q = {"lshift", "a"}, w = false, e = true, n = function() numbers:on() end,
         m = function() numbers:off() end}
tv.dual("tab", {tap = "tab", hold = nav})
tv.dual("f", {tap = function(ev) print(tv.now() .. " f tapped, released at " .. ev.time) end,
              hold = "lctrl", timeout = 100, quickTap = false, priorIdle = false})
tv.run(function(ev)
  if ev.name == "z" then return "y" end
  if ev.name == "x" and tv.isDown("shift") then return false end
end)
