-- The new kinds side by side, each on keys of its own:
--   Esc       counted taps: Esc, then Caps Lock (英数); held on the first
--             press Left Ctrl, on the second Left Shift
--   F         counted taps that pass: each second tap types "!" besides
--   S + D     a combo of letters: Tab (the typing rules by default)
--   Z + X     a combo of letters without them: "zx!"
--   1         auto shift, 200 ms
--   2         auto shift, 100 ms
--   無変換    a layer: H is ←, printing "on" and "off" as it turns
--   Shift     left: a one-shot Shift; right: caps word on and off
local tv = require("tolvane")
local nav = tv.layer({h = "left"}, {on = function() print("on") end, off = function() print("off") end})
tv.remap{
  esc = tv.taps{"esc", "capslock", hold = {"lctrl", "lshift"}},
  f = tv.taps{[2] = function() tv.type("!") end, pass = true},
  muhenkan = nav,
  lshift = tv.oneShot("lshift"),
  rshift = tv.capsWord(),
}
tv.combo({"s", "d"}, "tab")
tv.combo({"z", "x"}, function() tv.type("zx!") end, {priorIdle = false, hands = false, within = 30})
tv.autoShift{keys = {"1"}}
tv.remap{["2"] = tv.autoShift{keys = {}, threshold = 100}}
tv.run()
