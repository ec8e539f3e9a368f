-- IME by Alt: tapping the left Alt key alone closes the IME (direct input),
-- tapping the right Alt key alone opens it (Japanese input), so that each
-- key always leads to one known state. Every key goes on unchanged, Alt
-- included and as it is pressed: Alt+Tab, Alt+F4 and menu shortcuts work.
--
-- A tap is a release within 500 ms with no other key held or pressed
-- meanwhile (not Tab, not the other Alt). Held longer, Alt changes nothing.
--
-- An Alt key released with no other key since its press would put the
-- focus on the window's menu bar. tv.maskLone sends an unassigned virtual
-- key (0xE8) just before such a release, however long the hold: the system
-- then takes the Alt key as used with another key.
--
-- To adapt: swap the two actions, or give them to other keys by name (for
-- example "muhenkan" and "henkan"); add "lwin" to tv.maskLone to keep a
-- lone Windows key from opening the Start menu.

local tv = require("tolvane")

tv.maskLone("lalt", "ralt")
tv.onTap("lalt", tolv_disableIme, 500)
tv.onTap("ralt", tolv_enableIme, 500)
tv.run()
