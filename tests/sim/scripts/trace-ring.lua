-- The trace keeps the last trace.SIZE decisions in memory, the oldest first,
-- and hands each to tolv_simTrace only when the simulator defines it.
local tv = require("tolvane")
local trace = require("tolvane.trace")

for i = 1, trace.SIZE + 6 do trace.decision("k" .. i, "tap", "release", "release", i) end
local kept = trace.recent()
print(("kept %d of %d: %s ... %s"):format(#kept, trace.SIZE + 6, trace.text(kept[1]), trace.text(kept[#kept])))
tv.run()
