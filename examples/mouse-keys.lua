-- Mouse keys: while 無変換 is held, I J K L move the pointer up, left, down
-- and right, slowly at first and faster the longer they are held; U and O
-- click the left and the right button, H and ; turn the wheel up and down
-- (repeating while held). 無変換 tapped closes the IME.
-- Every other key goes on unchanged.
--
-- 無変換 turns the layer on at the next key's press, as soon as it comes,
-- so that the pointer moves at once. A click sent from the keyboard lands
-- where the pointer is. I and L held together move it diagonally.
--
-- To adapt: give tv.mouseMove its options, {speed = 300, top = 1500,
-- accel = 1000} (pixels a second, and the milliseconds to reach the top),
-- or put "mbutton" on another key.

local tv = require("tolvane")

local pointer = tv.layer{
  i = tv.mouseMove(0, -1), j = tv.mouseMove(-1, 0), k = tv.mouseMove(0, 1), l = tv.mouseMove(1, 0),
  u = "lbutton", o = "rbutton", h = "wheelup", semicolon = "wheeldown",
}
tv.dual("muhenkan", {tap = tolv_disableIme, hold = pointer, decide = "press", priorIdle = false, quickTap = false})
tv.run()
