-- Pass-through: every key goes on unchanged, sent again by its scan code.
-- This is the main.lua of a fresh installation: with it the keyboard works
-- as if Tolvane were not there.
--
-- Text that another program types (a password manager, an on-screen
-- keyboard) comes as characters and goes on as the same characters; a key
-- that another program sends by its virtual key alone has scan code 0 and
-- goes on by its virtual key.
--
-- To adapt: this is the skeleton of every script. Look at each event's
-- vkCode or scanCode before sending it, and send something else in its
-- place, or nothing at all. The other examples start from here.

function main()
  tolv_waitInput()  -- sleeps until a key comes
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp, _, character = tolv_inputArray_at(0)  -- index 0 is the oldest
    tolv_inputArray_erase(0)
    if character then
      tolv_sendUnicodeCharacter(character, keyUp)
    elseif scanCode == 0 then
      tolv_sendVkCode(vkCode, keyUp)
    else
      tolv_sendScanCode(scanCode, keyUp)
    end
  end
end
