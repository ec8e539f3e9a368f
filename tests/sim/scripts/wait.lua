-- What tolv_waitInput does to the virtual clock: it moves on to the next
-- event or to the end of the limit, whichever comes first; an event that is
-- no key does not end the wait; without a limit and with no event left, the
-- run is over.
dofile("tests/sim/scripts/show.lua")

local function waited(label, ...)
  local before = tolv_getTime()
  local arrived = tolv_waitInput(...)
  show(label, arrived, tolv_getTime() - before, "at", tolv_getTime())
  if arrived then tolv_inputArray_erase(0) end
end

function main()
  waited("wait(50), a key due at 20", 50)
  waited("wait(50), nothing due", 50)
  waited("wait(60), the IME switched meanwhile", 60)
  waited("wait(), a key due at 150")
  waited("wait(0)", 0)
  show("waiting with no limit and nothing left")
  tolv_waitInput()
  show("never shown")
end
