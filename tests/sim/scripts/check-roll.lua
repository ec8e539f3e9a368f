-- A known-bad script for tolvane-sim --check: it swaps a and s, and keeps
-- only the last key it sent down, to release it at the next release. When
-- two keys roll (the second pressed before the first is released), the first
-- release lets the wrong key go, and the first key stays down.
local swap = {[0x1E] = 0x1F, [0x1F] = 0x1E}
local sent

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if keyUp then
      if sent then tolv_sendScanCode(sent, true) end
      sent = nil
    else
      sent = swap[scanCode] or scanCode
      tolv_sendScanCode(sent)
    end
  end
end
