-- Space and Shift: the space bar held with another key acts as Shift;
-- tapped alone it types a space. Every other key goes on unchanged.
--
-- The space is typed when the space bar is released, not when it is
-- pressed, and holding the space bar alone does not repeat it. A key that
-- is pressed while the space bar is still down, even in fast typing, comes
-- out shifted.
--
-- To adapt: another key can act as a modifier the same way; set KEY to its
-- scan code and MODIFIER to the scan code of the modifier it stands for
-- (0x1D left Ctrl, 0x38 left Alt, 0x2A left Shift).

local KEY, MODIFIER = 0x39, 0x2A  -- space bar, left Shift

local held = false      -- the space bar is down
local modifier = false  -- the modifier has been pressed for this hold

local function key(scanCode, keyUp)
  if scanCode ~= KEY then
    if held and not keyUp and not modifier then
      tolv_sendScanCode(MODIFIER, false)
      modifier = true
    end
    tolv_sendScanCode(scanCode, keyUp)
  elseif not keyUp then
    held = true  -- its repeats change nothing
  else
    if modifier then
      tolv_sendScanCode(MODIFIER, true)
    else
      tolv_sendScanCode(KEY, false)
      tolv_sendScanCode(KEY, true)
    end
    held, modifier = false, false
  end
end

function main()
  tolv_waitInput()  -- sleeps until a key comes
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    key(scanCode, keyUp)
  end
end
