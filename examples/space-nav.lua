-- Space as a navigation layer: while Space is held, I J K L are ↑ ← ↓ →
-- and U O are Home and End, sent by scan code, with their repeats. Space
-- tapped alone types a space. Every other key goes on unchanged.
--
-- Its rules, the defaults of a thumb key, without a timeout:
-- - Only the six keys of the layer make it a hold: one of them pressed and
--   released inside, or repeating, is its arrow (at its release or its
--   first repeat). Any other key pressed inside makes it a space at once.
-- - Released before the other key (a roll), it is a space.
-- - Pressed within 400 ms of the last key's press, in a run of typing, it is
--   a space at once: o, Space, w typed fast is "o w".
-- - Tapped, then pressed again within 150 ms, it is a space held: it repeats.
-- - Held alone, however long, it is a space at its release.
-- While it is undecided, the keys after it wait, then come in their order.
--
-- To adapt: add keys to the layer and to holdKeys alike (n = "backspace").

local tv = require("tolvane")

local nav = tv.layer{i = "up", j = "left", k = "down", l = "right", u = "home", o = "end"}
tv.dual("space", {tap = "space", hold = nav, holdKeys = {"i", "j", "k", "l", "u", "o"}})
tv.run()
