-- Ends the script with an index outside the input array; the first key of
-- the timeline chooses how. With no key at all, at(0) on the empty array at
-- 10 ms. Nothing after the failing call runs, not even after a pcall.
dofile("tests/sim/scripts/show.lua")

local tries = {
  [0x41] = function() tolv_inputArray_at(-1) end,                            -- a
  [0x42] = function() pcall(tolv_inputArray_at, tolv_inputArray_size()) end,  -- b
  [0x43] = function() tolv_inputArray_erase(tolv_inputArray_size()) end,      -- c
  [0x44] = function() pcall(tolv_inputArray_erase, -1) end,                   -- d
}

function main()
  if tolv_inputArray_size() == 0 then
    if tolv_getTime() >= 10 then
      show("empty")
      tolv_inputArray_at(0)
    end
    return tolv_sleep(1)
  end
  show("size", tolv_inputArray_size())
  tries[tolv_inputArray_at(0)]()
  show("not reached")
end
