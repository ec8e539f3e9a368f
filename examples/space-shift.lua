-- Space and Shift: the space bar is Shift while held with another key, and a
-- space when tapped. Every other key goes on unchanged.
--
-- Its rules, the defaults of a thumb key with a timeout of 300 ms:
-- - Held, with another key pressed and released inside, that key comes with
--   the left Shift key, at its release: hold Space, then type the capital,
--   in the middle of typing too.
-- - Tapped, then pressed again within 150 ms with another key pressed
--   inside, it is Shift at that key's press: the space at a sentence's end,
--   then Space held for its first capital.
-- - Released before the other key (a roll while typing fast), it is a space,
--   and the other key follows as it is: "desu ka" stays "desu ka"; unless
--   it was down 100 ms or more after the other key's press, or was pressed
--   less than 30 ms after the key before it: then Shift, for the other key.
-- - Pressed within 150 ms of a letter's press, with a letter pressed and
--   released inside, it is a space too: a roll from one word into the next.
--   Pressed less than 120 ms after the release of a word's last letter (or
--   before it), the first key inside a letter, it is a space at that
--   letter's press: a capital inside a word is rare.
-- - After Enter or ". ", "? ", "! ", another key pressed inside makes it
--   Shift at that key's press: a sentence's first letter is a capital.
-- - The real Shift pressed while it is undecided decides nothing: released
--   while the real Shift is down for the next capital, it is a space.
-- - Tapped, then pressed again within 150 ms and held, it is a space held
--   from its first repeat: it repeats.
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
