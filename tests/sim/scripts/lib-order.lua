-- The order the application sees: a dual-role key, a chord, and an IME
-- request for a tap, among keys held around them. The cases follow each
-- other closely: the thumb keys' streak rule is off.
local tv = require("tolvane")
tv.dual("space", {tap = "space", hold = "lshift", priorIdle = false})
tv.dual("muhenkan", {tap = tolv_disableIme, priorIdle = false})
tv.chord({"j", "k"}, "esc")
tv.run()
