-- Swaps on the US layout: ; types : and Shift+; types ; (the key's two
-- meanings exchanged), and Caps Lock and the left Ctrl key are exchanged.
-- Every other key goes on unchanged.
--
-- : is a stroke, Shift and ; tapped at the key's press and again at each
-- repeat, so that no Shift is left down for the keys rolled after it: a
-- fast : then a types ":a", not ":A". With Shift held, tv.without releases
-- Shift for the application before the ; and presses it again only before
-- the next other key.
--
-- To adapt: exchange other pairs the same way (quote and Shift+quote).

local tv = require("tolvane")

tv.layout("us")
tv.when("shift", {semicolon = tv.without("shift", tv.stroke("semicolon"))})
tv.remap{semicolon = tv.stroke("lshift", "semicolon"), capslock = "lctrl", lctrl = "capslock"}
tv.run()
