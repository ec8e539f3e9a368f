-- A 200 ms hold rule in a main that neither sleeps nor waits: a key held
-- for 200 ms is a hold from that moment, one released sooner a tap.
local pressed

function main()
  while tolv_inputArray_size() > 0 do
    local _, _, keyUp, time = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if not keyUp then
      pressed = time
    elseif pressed then
      print(tolv_getTime() .. " tap")
      pressed = nil
    end
  end
  if pressed and (tolv_getTime() - pressed) % 2^32 >= 200 then
    print(tolv_getTime() .. " hold")
    pressed = nil
  end
end
