-- Dual-role keys, one rule each: every option is given, so that no default
-- of the key's kind takes part, except for l, which shows a letter's.
local tv = require("tolvane")

local none = {quickTap = false, priorIdle = false, hands = false, overlap = false, afterKey = false,
              holdAfterTap = false, streak = false, inWord = false, modifiersInside = true,
              wordIdle = false, sentence = false}
local function with(options)
  local roles = {}
  for name, value in pairs(none) do roles[name] = value end
  for name, value in pairs(options) do roles[name] = value end
  return roles
end

tv.dual("a", with{tap = "a", hold = "lctrl", decide = "press", timeout = 200})
tv.dual("s", with{tap = "s", hold = "lshift", decide = "release", timeout = 200})
tv.dual("d", with{tap = "d", hold = "lalt", decide = "timeout", timeout = 200})
tv.dual("f", with{tap = "f", hold = "lctrl", decide = "press", quickTap = 150})
tv.dual("j", with{tap = "j", hold = "rshift", decide = "press", priorIdle = 150})
tv.dual("k", with{tap = "k", hold = "rctrl", decide = "press", hands = true, timeout = 200})
tv.dual("space", with{tap = "space", hold = tv.layer{h = "left", e = "end"}, decide = "press",
                      holdKeys = {"h", "e"}})
tv.dual("g", with{tap = "g", hold = "lshift", decide = "release", overlap = 80})
tv.dual("u", with{tap = "u", hold = "rshift", decide = "release", afterKey = 30})
tv.dual("n", with{tap = "n", hold = "rshift", decide = "release", holdAfterTap = 150})
tv.dual("m", with{tap = "m", hold = "rshift", decide = "release", streak = 150})
tv.dual("b", with{tap = "b", hold = "lshift", decide = "release", inWord = 150})
tv.dual("c", with{tap = "c", hold = "lshift", decide = "release", wordIdle = 120})
tv.dual("x", with{tap = "x", hold = "lshift", decide = "release", sentence = true})
tv.dual("v", with{tap = "v", hold = "lshift", decide = "release", overlap = 80, modifiersInside = false})
tv.dual("l", {tap = "l", hold = "ralt", timeout = 300})
tv.maskLone("lalt", "ralt")  -- no menu bar for an Alt held alone
tv.run()
