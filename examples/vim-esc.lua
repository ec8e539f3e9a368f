-- Esc for Vim with the IME: Esc, and Ctrl+[ (from either Ctrl key), send
-- Esc and then close the IME, so that Vim's normal mode takes the next
-- keys as commands, not as kana. Held, they send one Esc: no repeat.
--
-- tv.without releases Ctrl before the Esc and presses it again before the
-- next key, as long as Ctrl is still held.
--
-- To adapt: escape can also switch the IME's mode (tolv_setImeConversionMode).

local tv = require("tolvane")

local function escape()
  tv.tap("esc")
  tolv_disableIme()
end
tv.remap{esc = escape}
tv.when("ctrl", {lbracket = tv.without("ctrl", escape)})
tv.run()
