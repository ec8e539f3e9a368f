-- The clock and the events' times, from a --start near 2^32: each event is
-- shown with the clock when the script takes it, then sent on by vk.
print("chunk at " .. tolv_getTime())

function main()
  while tolv_inputArray_size() > 0 do
    local vkCode, _, keyUp, time = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    print("event at " .. time .. ", now " .. tolv_getTime())
    tolv_sendVkCode(vkCode, keyUp)
  end
  tolv_sleep(1)
end
