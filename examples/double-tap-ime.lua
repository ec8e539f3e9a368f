-- Left Ctrl tapped twice, its second press within 300 ms of the first
-- release, toggles the IME: closed to open, open to closed. Ctrl's own
-- presses go out as they come, so Ctrl+C is never late. One tap, a tap
-- held longer than 300 ms, or Ctrl held with a key, is only Ctrl; a key
-- between the two taps ends the count.
--
-- To adapt: tv.taps{[3] = fn, pass = true, within = 250} counts to three.

local tv = require("tolvane")

local function toggle()
  if tolv_isImeEnabled() then tolv_disableIme() else tolv_enableIme() end
end
tv.remap{lctrl = tv.taps{[2] = toggle, pass = true, within = 300}}
tv.run()
