-- Wrong: 変換 tapped is itself, held for 300 ms the Win key; held that long
-- and released with no key between, it sends a lone Win, which opens the
-- Start menu. (tv.maskLone("lwin") is the fix.) Its streak rule is off, so
-- that a hold can follow a key closely.
local tv = require("tolvane")
tv.dual("henkan", {tap = "henkan", hold = "lwin", timeout = 300, priorIdle = false})
tv.run()
