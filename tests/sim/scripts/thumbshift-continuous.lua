-- Thumb shift with its options: the space bar as the left thumb key, a
-- 50 ms window and continuous shift.
local tv = require("tolvane")
tv.thumbShift{left = "space", window = 50, continuous = true}
tv.run()
