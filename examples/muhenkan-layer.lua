-- 無変換 layer: while 無変換 is held, H J K L are the arrow keys ← ↓ ↑ →,
-- with their key repeat. 無変換 tapped alone (released with no other key
-- pressed meanwhile, however long it was held) closes the IME; 変換 tapped
-- alone opens it. Neither key is sent on itself; every other key goes on
-- unchanged.
--
-- The arrows are sent by scan code (0xE04B, ...), so that applications see
-- the arrow keys and not the numeric keypad's. A key's release follows what
-- its press was sent as, even when 無変換 is released first.
--
-- To adapt: add lines to the layer ("u" = "home", "o" = "end", "n" =
-- "backspace"), or hold another key for it.

local tv = require("tolvane")

local arrows = tv.layer{
  h = "left", j = "down", k = "up", l = "right",
}
tv.dual("muhenkan", {tap = tolv_disableIme, hold = arrows})
tv.dual("henkan", {tap = tolv_enableIme})
tv.run()
