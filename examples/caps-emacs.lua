-- Caps Lock as Ctrl, with two Emacs keys: Caps Lock is a left Ctrl key (down
-- as soon as Caps Lock goes down), and with Ctrl held, from Caps Lock or
-- either Ctrl key, H is Backspace and [ is Esc. Every other Ctrl
-- combination is Ctrl; every other key goes on unchanged.
--
-- For H and [ the application must see no Ctrl: tv.without releases the
-- Ctrl key before the Backspace or Esc press and presses it again after
-- its release. Held, H repeats Backspace. On a Japanese keyboard Caps Lock
-- is the 英数 key (scan code 0x3A), whatever its virtual key.
--
-- To adapt: add lines to the table (m = tv.without("ctrl", "enter"), ...).

local tv = require("tolvane")

tv.remap{capslock = "lctrl"}
tv.when("ctrl", {
  h = tv.without("ctrl", "backspace"),
  lbracket = tv.without("ctrl", "esc"),
})
tv.run()
