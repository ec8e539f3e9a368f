-- A mistake in the rules fails when the rule is made, at the script's own
-- line, with what is wrong.
local tv = require("tolvane")

local function try(f)
  local ok, message = pcall(f)
  print(ok and "no error" or message)
end

try(function() tv.remap{capslok = "lctrl"} end)
try(function() tv.remap{capslock = "lctlr"} end)
try(function() tv.remap{capslock = {"lctrl", "x1"}} end)
try(function() tv.layer{h = coroutine.create(function() end)} end)
try(function() tv.dual("space", {tap = "space", hold = "lshift", timeout = 0}) end)
try(function() tv.without("ctrl", "esc", "later") end)
try(function() tv.chord({"j"}, "esc") end)
try(function() tv.when(7, {}) end)
try(function() tv.when({"ctrl", "hyper"}, {}) end)
try(function() tv.maskLone("alt", "menu") end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", priorIdel = 150}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", decide = "roll"}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", quickTap = -1}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", priorIdle = "150"}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", hands = "left"}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", holdKeys = {"j", "kk"}}) end)
try(function() tv.dual("f", {tap = "f", hold = "lshift", holdKeys = "j"}) end)
tv.remap{capslock = "lctlr"}
