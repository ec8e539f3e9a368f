-- Holds the left Ctrl while the main Enter is down; every other key is sent
-- as it came. It takes its keys only every 100 ms, so that a quick run of
-- keys leaves the ring short of room.
function main()
  tolv_sleep(100)
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x0D and scanCode == 0x1C then
      tolv_sendScanCode(0x1D, keyUp)
    else
      tolv_sendScanCode(scanCode, keyUp)
    end
  end
end
