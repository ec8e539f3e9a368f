-- The thumb-shift decisions as pure functions of the presses' times, each
-- case printed with its answer; then the mistakes in tv.thumbShift's options.
local tv = require("tolvane")
local ts = require("tolvane.thumbshift")

local W = 4294967296
for _, c in ipairs({
  {"within", 100, 170, 70}, {"within", 100, 171, 70}, {"within", W - 10, 20, 70},
  {"nearer", 0, 40, 50}, {"nearer", 0, 10, 50}, {"nearer", 0, 20, 40}, {"nearer", W - 30, 10, 15},
  {"deadline", 0, 40}, {"deadline", W - 30, 10},
  {"overlapShifts", 0, 60, 90}, {"overlapShifts", 0, 15, 40}, {"overlapShifts", 0, 20, 40},
  {"overlapShifts", W - 10, 20, 40},
  {"kanaOf", ts.kanaOf, "k"}, {"kanaOf", ts.kanaOf, "k", "left"}, {"kanaOf", ts.kanaOf, "k", "right"},
  {"kanaOf", ts.kanaOf, "q", "right"}, {"kanaOf", ts.kanaOf, "enter"},
}) do
  local name = c[1]
  local args = {unpack(c, 2)}
  if name == "kanaOf" then args[1] = require("tolvane.kana").nicola end
  print(name, tostring(ts[name](unpack(args))))
end

local function try(options)
  local ok, message = pcall(function() tv.thumbShift(options) end)
  print(ok and "no error" or message)
end
try("space")
try({windo = 50})
try({window = 0})
try({continuous = "yes"})
try({left = "muhenkn"})
try({left = "henkan"})
try({layout = {k = {}}})
try({layout = {kk = {"き"}}})
try({})
try({})
os.exit(0)
