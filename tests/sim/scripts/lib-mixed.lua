-- Kinds of keys that meet: a one-shot Shift, combos, a chord, caps word
-- (both Alts together), a dual-role letter and an auto-shift letter.
local tv = require("tolvane")

tv.remap{lshift = tv.oneShot("lshift")}
tv.combo({"j", "k"}, "esc")
tv.combo({"c", "v"}, "tab", {hands = false, priorIdle = false})
tv.chord({"w", "e"}, "z")
tv.chord({"lalt", "ralt"}, tv.capsWord())
tv.dual("f", {tap = "f", hold = "lctrl"})
tv.autoShift{keys = {"a"}}
tv.run()
