-- Pass-through: every key goes on unchanged, sent again by its scan code.
-- This is the main.lua of a fresh installation: with it the keyboard works
-- as if Tolvane were not there.
--
-- To adapt: this is the skeleton of every script. Look at each event's
-- vkCode or scanCode before sending it, and send something else in its
-- place, or nothing at all. The other examples start from here.

function main()
  tolv_waitInput()  -- sleeps until a key comes
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)  -- index 0 is the oldest
    tolv_inputArray_erase(0)
    tolv_sendScanCode(scanCode, keyUp)
  end
end
