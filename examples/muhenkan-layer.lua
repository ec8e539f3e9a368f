-- 無変換 layer: while 無変換 is held, H J K L are the arrow keys ← ↓ ↑ →,
-- with their key repeat. 無変換 tapped closes the IME; 変換 tapped opens it.
-- Neither key is sent on itself; every other key goes on unchanged.
--
-- Its rule is a hold on another key's release, and nothing else: no
-- timeout, no second tap held or taken as a hold, no overlap or lead
-- taken as a hold, no roll between words taken as a tap.
-- - Held, with a key pressed and released inside, or repeating, the layer is
--   on for it: 無変換, then J, is ↓, at J's release or its first repeat.
-- - Released before the other key (a roll while typing, H J K L included),
--   it is a tap: the IME closes, and the other key follows as it is.
-- - Held alone, however long, it is a tap at its release.
-- While it is undecided, the keys after it wait, then come in their order.
--
-- The arrows are sent by scan code (0xE04B, ...), so that applications see
-- the arrow keys and not the numeric keypad's. A key's release follows what
-- its press was sent as, even when 無変換 is released first.
--
-- To adapt: add lines to the layer ("u" = "home", "o" = "end", "n" =
-- "backspace"), or hold another key for it; decide = "press" turns the
-- layer on at the next key's press, as soon as it comes.

local tv = require("tolvane")

local arrows = tv.layer{
  h = "left", j = "down", k = "up", l = "right",
}
tv.dual("muhenkan", {tap = tolv_disableIme, hold = arrows, quickTap = false, holdAfterTap = false,
                     overlap = false, afterKey = false, inWord = false})
tv.dual("henkan", {tap = tolv_enableIme})
tv.run()
