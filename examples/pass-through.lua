-- Pass-through: every key goes on unchanged, sent again by its scan code.
-- Start here: to remap a key, look at vkCode (or scanCode) before sending,
-- and send something else in its place.

function main()
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    tolv_sendScanCode(scanCode, keyUp)
  end
  tolv_sleep(1)  -- gives the processor back; adds at most about a millisecond
end
