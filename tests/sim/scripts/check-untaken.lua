-- A script that takes only the presses from the input array and leaves the
-- releases there: at the end of the run they are still waiting.
function main()
  tolv_waitInput()
  local i = 0
  while i < tolv_inputArray_size() do
    local _, scanCode, keyUp = tolv_inputArray_at(i)
    if keyUp then
      i = i + 1
    else
      tolv_inputArray_erase(i)
      tolv_sendScanCode(scanCode)
      tolv_sendScanCode(scanCode, true)
    end
  end
  tolv_waitInput(100)
end
