-- Rules per application: in Notepad (notepad.exe) Caps Lock is Esc tapped
-- and Ctrl held, as in caps-esc-ctrl.lua. In a window of class
-- UnityWndClass (a game made with Unity) nothing is remapped at all, Caps
-- Lock included, whatever the program. In every other program, too, every
-- key is sent as itself.
--
-- The rules are asked at each press: a key held while another program
-- comes to the front is released as its press was sent, and a key pressed
-- after the change meets the new program's rules. tv.off turns every rule
-- off while its condition holds, dual-role keys and layers included.
-- Characters that another program types go on as characters, and keys it
-- sends by virtual key alone (scan code 0) by their virtual key.
--
-- To adapt: add tv.when lines for other programs (tv.app("code.exe")), or
-- tv.off lines for programs that must see the keyboard as it is.

local tv = require("tolvane")

tv.off(tv.app(nil, "UnityWndClass"))
tv.when(tv.app("notepad.exe"), {
  capslock = tv.dual{tap = "esc", hold = "lctrl", decide = "release", priorIdle = false, quickTap = false},
})
tv.run()
