-- Every kana of the NICOLA layout sent as its romaji, in the layout's order
-- (alone, left thumb, right thumb), then the marks ゛ and ゜ after a kana
-- they voice and after one they do not: --text --kana shows what the IME
-- composes of them.
require("tolvane")
local kana = require("tolvane.kana")

local order = {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "at", "a", "s", "d", "f", "g", "h", "j",
               "k", "l", "semicolon", "z", "x", "c", "v", "b", "n", "m", "comma", "period", "slash"}
function main()
  tolv_sleep(1)
  for _, key in ipairs(order) do
    for _, char in ipairs(kana.nicola[key]) do
      if char then kana.send(char) end
    end
  end
  for _, char in ipairs({"か", "゛", "ほ", "゜", "ん", "゛"}) do kana.send(char) end
  tolv_sleep(10)
  os.exit(0)
end
