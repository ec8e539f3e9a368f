-- One-shot Shift: the left Shift key goes down at its press. Released alone
-- within 300 ms it arms, and holds nothing while armed: the next key that
-- is no modifier comes with Shift, until its release or the next press,
-- and only that key. Every other key goes on unchanged.
-- - Ctrl or Alt pressed while armed does not use it up: Shift, then
--   Ctrl+C, is Ctrl+Shift+C.
-- - Held with other keys, it is plain Shift.
-- - A second tap cancels it, and so does a pause of 2 s from the release
--   that armed it.
--
-- To adapt: make other modifiers one-shot the same way (rshift, lctrl), or
-- change the times.

local tv = require("tolvane")

tv.remap{lshift = tv.oneShot("lshift", {within = 300, timeout = 2000})}
tv.run()
