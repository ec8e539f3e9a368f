-- Wrong, and without the helper library: in VS Code, Enter is sent with
-- Shift first, which nothing releases.
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, sc, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if sc == 0x1C and not up and tolv_getForegroundApp() == "Code.exe" then tolv_sendScanCode(0x2A) end
    tolv_sendScanCode(sc, up)
  end
end
