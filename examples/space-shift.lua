-- Space and Shift: the space bar is Shift while held with another key, and a
-- space when tapped alone. Every other key goes on unchanged.
--
-- A tap (released within 200 ms, no other key pressed meanwhile) types a
-- space at the release. A key pressed while the space bar is down comes out
-- with the left Shift key, even when the space bar is released before it (a
-- fast roll). Held alone for 200 ms, the space bar becomes Shift from that
-- moment until its release, and types no space; its repeats change nothing.
--
-- To adapt: another key can stand for a modifier the same way; change the
-- key, the hold ("lctrl", "lalt") or the timeout. Without a timeout a lone
-- press stays a tap however long it is held.

local tv = require("tolvane")

tv.dual("space", {tap = "space", hold = "lshift", timeout = 200})
tv.run()
