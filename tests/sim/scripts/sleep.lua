-- How tolv_sleep reads its argument: the time each call lets pass. The
-- events that fall due while the script sleeps are waiting when it wakes.
dofile("tests/sim/scripts/show.lua")

local function slept(label, ...)
  local before = tolv_getTime()
  tolv_sleep(...)
  show(label, tolv_getTime() - before)
end

slept("chunk sleep(3)", 3)
local done = false

function main()
  if done then return tolv_sleep(1) end
  done = true
  show("now", tolv_getTime(), "waiting", tolv_inputArray_size())
  slept("sleep(10)", 10)
  show("waiting", tolv_inputArray_size(), "at", select(4, tolv_inputArray_at(0)), select(4, tolv_inputArray_at(1)))
  slept("sleep(0)", 0)
  slept("sleep(-5)", -5)
  slept("sleep()")
  slept("sleep(nil)", nil)
  slept("sleep('abc')", "abc")
  slept("sleep(0.9)", 0.9)
  slept("sleep(1.9)", 1.9)
  slept("sleep('20')", "20")
  slept("sleep(2^32 + 5)", 2 ^ 32 + 5)
  slept("sleep(2^32)", 2 ^ 32)
  slept("sleep(-2^32 + 3)", -2 ^ 32 + 3)
  show("waiting", tolv_inputArray_size())
end
