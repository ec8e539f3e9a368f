-- Every kind of rule on the same keys, to show which one a press meets:
-- the event hook (F12), the off switch (game.exe), chords (Q+W), layers on
-- (the last first), tv.when and application sets in the order written,
-- tv.remap, tv.run's rule, and the key itself. Dual-role keys are actions
-- of any of them.
local tv = require("tolvane")

tv.hook(function(ev)
  if ev.name ~= "f12" then return false end
  print(ev.time .. " hook: f12 " .. (ev.up and "up" or ev.isRepeat and "repeat" or "down"))
  return true
end)
tv.off(tv.app("game.exe"))
tv.chord({"q", "w"}, "esc")
local ones = tv.layer{a = "1", x = tv.dual{tap = "x", hold = "lalt", decide = "press", hands = false, priorIdle = false}}
local twos = tv.layer{a = "2", s = "2"}
tv.when(tv.app("notepad.exe"), {a = "3", b = tv.dual{tap = "b", hold = ones, decide = "release", hands = false, priorIdle = false}})
tv.when("ctrl", {a = "4", b = "4"})
tv.remap{a = "5", b = "5", d = "5", n = tv.dual{tap = "n", hold = twos, decide = "release", hands = false, priorIdle = false},
         capslock = tv.dual{tap = "esc", hold = "lctrl", decide = "release"},
         f = function(ev) print(ev.time .. " f, a function: at the press only") end,
         g = function() tv.after(100, function() print(tv.now() .. " in front: " .. tostring(tv.foregroundApp())) end) end}
tv.run(function(ev)
  if ev.name == "d" or ev.name == "e" then return "6" end
end)
