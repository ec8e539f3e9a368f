-- Space and Shift: the space bar is Shift while held with another key, and a
-- space when tapped. Every other key goes on unchanged.
--
-- Its rules, the defaults of a thumb key with a timeout of 300 ms:
-- - Held, with another key pressed and released inside, that key comes with
--   the left Shift key, at its release: hold Space, then type the capital.
-- - Released before the other key (a roll while typing fast), it is a space,
--   and the other key follows as it is: "desu ka" stays "desu ka".
-- - Pressed within 400 ms of the last key's press, in a run of typing, it is
--   a space at once, and holds nothing back.
-- - Tapped, then pressed again within 150 ms, it is a space held: it repeats.
-- - Held alone for 300 ms it becomes Shift until its release, and types no
--   space; its repeats change nothing.
-- While it is undecided, the keys after it wait, then come in their order.
--
-- To adapt: another key can stand for a modifier the same way; change the
-- key, the hold ("lctrl", "lalt"), the timeout or the rules (the guide's
-- section on dual-role keys tells how to fit them to your typing).

local tv = require("tolvane")

tv.dual("space", {tap = "space", hold = "lshift", timeout = 300})
tv.run()
