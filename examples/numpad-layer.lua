-- A numpad while Tab is held: U I O / J K L / M , . type 7 8 9 / 4 5 6 /
-- 1 2 3, and Space types 0, with their key repeat. Tab tapped is Tab.
--
-- Tab is no letter, so a dual-role Tab would by default be a hold at the
-- next key's press; decide = "release" makes a roll from Tab into a letter
-- (Tab released first) type Tab and the letter, and a key pressed and
-- released inside Tab's hold a digit. The keys after Tab wait until then.
--
-- To adapt: add keys to the layer (p = "backspace", semicolon = "minus").

local tv = require("tolvane")

local numpad = tv.layer{
  u = "7", i = "8", o = "9", j = "4", k = "5", l = "6", m = "1", comma = "2", period = "3", space = "0",
}
tv.dual("tab", {tap = "tab", hold = numpad, decide = "release"})
tv.run()
