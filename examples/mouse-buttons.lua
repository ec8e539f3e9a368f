-- Mouse buttons: the mouse's side buttons copy and paste, X1 (back) as
-- Ctrl+C and X2 (forward) as Ctrl+V. While Right Alt is held, the wheel
-- zooms: each turn comes with Ctrl. Right Alt tapped alone is Right Alt.
-- Every other key and button goes on unchanged.
--
-- Right Alt is a dual-role key whose layer holds at another key's press,
-- the wheel's turns and the clicks included; a click goes on unchanged, at
-- the place where it was made. Naming the mouse's buttons and the wheel in
-- the rules has Tolvane capture them.
--
-- To adapt: put other keys on the buttons (xbutton1 = {"lalt", "left"} is
-- a browser's Back), or make the layer's wheel Shift+wheel, a horizontal
-- scroll in many programs.

local tv = require("tolvane")

local zoom = tv.layer{wheelup = {"lctrl", "wheelup"}, wheeldown = {"lctrl", "wheeldown"}}
tv.remap{
  xbutton1 = {"lctrl", "c"},
  xbutton2 = {"lctrl", "v"},
  ralt = tv.dual{tap = "ralt", hold = zoom},
}
tv.run()
