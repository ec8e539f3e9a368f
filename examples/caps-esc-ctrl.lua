-- Caps Lock as Esc and Ctrl: tapped alone it is Esc, however long it was
-- held; a key pressed and released while it is down comes with the left
-- Ctrl key, from either hand and however soon. Every other key goes on
-- unchanged.
--
-- Its rule is a hold on another key's release, and nothing else: no
-- timeout, no typing streak, no hands.
-- - Caps Lock, then J pressed and released inside: Ctrl+J, at J's release
--   (or at J's first repeat, which then repeats Ctrl+J).
-- - Caps Lock released before J (a roll): Esc, then j.
-- - Caps Lock held alone, even for seconds: Esc at its release.
-- While it is undecided the keys after it wait, then come in their order.
-- On a Japanese keyboard Caps Lock is the 英数 key (scan code 0x3A).
--
-- To adapt: give the tap or the hold another action ("lctrl" for a Ctrl
-- that is Ctrl even alone, tolv_disableIme for the tap), or set a timeout
-- (timeout = 500) after which a lone hold is Ctrl.

local tv = require("tolvane")

tv.remap{
  capslock = tv.dual{tap = "esc", hold = "lctrl", decide = "release",
                     priorIdle = false, quickTap = false, hands = false},
}
tv.run()
