-- Counted taps both ways: Esc tapped once is Esc, twice Caps Lock (a
-- tap of 英数 on jp), held on its first press Left Ctrl, held on its
-- second press Left Shift. F counts taps and passes: each second tap
-- types "!" besides.
local tv = require("tolvane")
tv.remap{
  esc = tv.taps{"esc", "capslock", hold = {"lctrl", "lshift"}},
  f = tv.taps{[2] = function() tv.type("!") end, pass = true},
}
tv.run()
