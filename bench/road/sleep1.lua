-- As active.lua, with one sleep of a millisecond in every call of main: the
-- script a user would write so as not to keep a processor busy.
function main()
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vk == 0x41 then vk = 0x42 end
    tolv_sendVkCode(vk, up)
  end
  tolv_sleep(1)
end
