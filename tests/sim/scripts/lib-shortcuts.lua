-- Rules that leave shortcuts alone (shortcuts = "pass"), and one that does
-- not: the default applies whatever is held.
--   a layer on 無変換    J is ←, left alone with Ctrl, Alt or Win
--   tv.when("ctrl")      H is Backspace with Ctrl, left alone with Alt or Win too
--   tv.remap             1 is !, left alone; Caps Lock is Ctrl, always
local tv = require("tolvane")
tv.remap{muhenkan = tv.layer({j = "left"}, {shortcuts = "pass"}), capslock = "lctrl"}
tv.when("ctrl", {h = tv.without("ctrl", "backspace")}, {shortcuts = "pass"})
tv.remap({["1"] = tv.stroke("lshift", "1")}, {shortcuts = "pass"})
tv.run()
