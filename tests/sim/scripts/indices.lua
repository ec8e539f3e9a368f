-- The input array's zero-based indices and the readings of the index
-- argument, once three events are waiting.
dofile("tests/sim/scripts/show.lua")
local done = false

function main()
  if done or tolv_inputArray_size() < 3 then return tolv_sleep(1) end
  done = true
  show("size", tolv_inputArray_size())
  show("at(0)", tolv_inputArray_at(0))
  show("at()", tolv_inputArray_at())
  show("at(nil)", tolv_inputArray_at(nil))
  show("at(0.7)", tolv_inputArray_at(0.7))
  show("at(-0.7)", tolv_inputArray_at(-0.7))
  show("at('1')", tolv_inputArray_at("1"))
  show("at(2)", tolv_inputArray_at(2))
  show("at(2, 0)", tolv_inputArray_at(2, 0))
  show("count, types", select("#", tolv_inputArray_at(0)), type((tolv_inputArray_at(0))),
       type(select(3, tolv_inputArray_at(0))))
  tolv_inputArray_erase(0)
  show("erase(0): size, at(0)", tolv_inputArray_size(), tolv_inputArray_at(0))
  tolv_inputArray_erase()
  show("erase(): size, at(0)", tolv_inputArray_size(), tolv_inputArray_at(0))
  tolv_inputArray_erase("0")
  show("erase('0'): size", tolv_inputArray_size())
end
