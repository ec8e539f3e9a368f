-- The key's road through tolvane.exe: every event drained and sent on at
-- once, A as B, main never sleeping.
function main()
  while tolv_inputArray_size() > 0 do
    local vk, _, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vk == 0x41 then vk = 0x42 end
    tolv_sendVkCode(vk, up)
  end
end
