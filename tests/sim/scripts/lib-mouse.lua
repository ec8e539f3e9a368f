-- The helper library's mouse: buttons and the wheel's directions in the
-- rules, as inputs and outputs, in layers and conditions; mouse keys; the
-- errors of tv.mouseMove.
local tv = require("tolvane")
tv.remap{
  mbutton = "rbutton",             -- a button for another, where it was made
  wheeldown = "wheelup",           -- the wheel turned around, by as much
  f1 = "lbutton",                  -- a click from the keyboard, where the pointer is
  f2 = "wheelright",
  f3 = tv.mouseMove(1, 1, {speed = 1000, top = 1000, every = 10}),
}
tv.when(tv.app("notepad.exe"), {xbutton1 = {"lctrl", "z"}})
tv.when("ctrl", {wheelup = "pageup"})
tv.remap{capslock = "lctrl"}
for _, call in ipairs({
  function() tv.mouseMove(0, 0) end,
  function() tv.mouseMove(1, 0, {fast = 1}) end,
  function() tv.mouseMove(1, 0, {top = -1}) end,
  function() tv.remap{xbutton3 = "a"} end,
}) do print(select(2, pcall(call))) end
tv.run()
