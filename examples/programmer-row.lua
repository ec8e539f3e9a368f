-- A programmer's number row, on the US layout: the number row types
-- ! @ # $ % ^ & * ( ) unshifted and the digits with Shift. With Ctrl, Alt
-- or Win held the keys are left alone (shortcuts = "pass"): Ctrl+1 is
-- Ctrl+1, Alt+Shift+2 is Alt+Shift+2.
--
-- tv.stroke taps Shift with the digit at each press and each repeat, so
-- nothing stays held; tv.without releases a held Shift for the digit and
-- presses it again at the digit's release.
--
-- To adapt: the same for other keys (tv.stroke("lshift", "lbracket") is {).

local tv = require("tolvane")
tv.layout("us")

local symbols, digits = {}, {}
for digit in ("1234567890"):gmatch(".") do
  symbols[digit] = tv.stroke("lshift", digit)
  digits[digit] = tv.without("shift", digit)
end
tv.when("shift", digits, {shortcuts = "pass"})
tv.remap(symbols, {shortcuts = "pass"})
tv.run()
