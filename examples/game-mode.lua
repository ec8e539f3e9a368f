-- A game mode: Caps Lock is Ctrl, and Ctrl+Alt+G (either Ctrl key, or Caps
-- Lock as Ctrl while the rules are on) turns every rule off, until Ctrl+Alt+G
-- again. While the rules are off, Caps Lock is Caps Lock.
--
-- The event hook sees G before any rule and takes its press: the toggle
-- sends no G, and the Alt held for it comes out with the mask key before
-- its release, so no menu bar opens. tv.isHeld("ctrl") is true for a Ctrl
-- key and for Caps Lock sent as Ctrl alike.
--
-- To adapt: another key for the toggle (ev.name ~= "f12"), or tv.off for
-- one program only (tv.off(tv.app("game.exe"))).

local tv = require("tolvane")

local off = false
tv.hook(function(ev)
  if ev.name ~= "g" or ev.up or ev.isRepeat or not (tv.isHeld("ctrl") and tv.isHeld("alt")) then return false end
  off = not off
  return true
end)
tv.off(function() return off end)
tv.remap{capslock = "lctrl"}
tv.run()
