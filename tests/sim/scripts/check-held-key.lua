-- Wrong: the right Shift key tapped alone makes the next key a capital (a
-- one-shot Shift), but it holds Shift down in the system from the tap until
-- that key is released: a mouse click meanwhile is a Shift+click.
local oneShot = false

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, sc, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if sc == 0x36 then
      if up then
        tolv_sendScanCode(0x2A)
        oneShot = true
      end
    else
      tolv_sendScanCode(sc, up)
      if oneShot and up then
        tolv_sendScanCode(0x2A, true)
        oneShot = false
      end
    end
  end
end
