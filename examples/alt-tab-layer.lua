-- Alt+Tab from a layer: while 変換 is held, each J is Alt+Tab and K is
-- Alt+Shift+Tab, with Alt kept down from the first J or K until 変換's
-- release, so that the window switcher stays open between the taps. 変換
-- tapped alone is 変換.
--
-- The layer's off function releases the Alt that the layer pressed, unless
-- the user holds Alt then; an Alt the user holds already is left alone, and
-- one the user has let go in the layer is pressed again at the next J or K. 変換 is a thumb key: a key pressed
-- and released inside its hold turns the layer on (at its release), and a
-- roll out of it while typing is 変換 and the letter.
--
-- To adapt: other keys of the layer can send their own keys with Alt down
-- (l = function() alt() tv.tap("right") end).

local tv = require("tolvane")

local ours = false
local function alt()
  if not tv.isSent("lalt") then ours = true tv.press("lalt") end
end
local windows = tv.layer({
  j = function() alt() tv.tap("tab") end, k = function() alt() tv.tap("lshift", "tab") end,
}, {off = function() if ours and tv.isSent("lalt") and not tv.isDown("lalt") then tv.release("lalt") end ours = false end})
tv.dual("henkan", {tap = "henkan", hold = windows})
tv.run()
