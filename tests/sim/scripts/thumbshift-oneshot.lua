-- Thumb-shift input beside a one-shot Shift.
local tv = require("tolvane")

tv.remap{lshift = tv.oneShot("lshift")}
tv.thumbShift{}
tv.run()
