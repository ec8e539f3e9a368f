-- As active.lua, with main asleep in tolv_waitInput until a key comes: the
-- script a user would write, which wakes for keys and for nothing else.
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vk == 0x41 then vk = 0x42 end
    tolv_sendVkCode(vk, up)
  end
end
