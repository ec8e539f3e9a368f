-- Two dual-role letters on a US keyboard, with their kind's defaults: f is
-- Shift, j a layer; b is moved to the right hand's table.
local tv = require("tolvane")

tv.layout("us")
tv.hands.us[tv.sc("b")] = "right"
tv.dual("f", {tap = "f", hold = "lshift", timeout = 300})
tv.dual("j", {tap = "j", hold = tv.layer{e = "up", a = tv.without("shift", "end")}, timeout = 300})
tv.remap{p = "esc"}
tv.run()
