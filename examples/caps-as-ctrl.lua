-- Caps Lock as Ctrl: the Caps Lock key acts as a left Ctrl key, held with
-- other keys or alone; every other key goes on unchanged. Caps Lock itself
-- no longer toggles.
--
-- On a Japanese keyboard this is the 英数 key: the layout gives it the
-- virtual key 0xF0 alone and 0x14 (Caps Lock) with Shift, but its scan code
-- is always 0x3A, which the library's name "capslock" stands for.
--
-- To adapt: the table maps a key's name to the key sent in its place (the
-- guide lists the names). Add a line for each key to remap; two lines that
-- point at each other swap two keys. Each release follows what its press
-- was sent as.

local tv = require("tolvane")

tv.remap{
  capslock = "lctrl",
}
tv.run()
