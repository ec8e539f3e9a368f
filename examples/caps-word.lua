-- Caps word: Left and Right Shift tapped together (within 50 ms of each
-- other, in either order) turn caps word on: the letters of the next word
-- are capitals. It ends at Space, Enter, punctuation other than - (and _),
-- a key pressed with Ctrl, Alt or Win, or 5 s without a key; digits,
-- Backspace and Shift+letter keep it. Tapped together again, it ends.
-- Shift alone, or with a letter, is Shift as ever.
--
-- To adapt: tv.capsWord{idle = 3000, ends = {"minus"}, keeps = {"period"}}.

local tv = require("tolvane")

tv.chord({"lshift", "rshift"}, tv.capsWord())
tv.run()
