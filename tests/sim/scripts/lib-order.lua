-- The order the application sees: a dual-role key, a chord, and an IME
-- request for a tap, among keys held around them.
local tv = require("tolvane")
tv.dual("space", {tap = "space", hold = "lshift"})
tv.dual("muhenkan", {tap = tolv_disableIme})
tv.chord({"j", "k"}, "esc")
tv.run()
