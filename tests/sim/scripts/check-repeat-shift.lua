-- A known-bad script for tolvane-sim --check: the 1 key types "!" (Shift and
-- 1). It counts the keys that want Shift, to release Shift after the last of
-- them; but it counts each press, and a held key's repeats are presses too,
-- so after a repeat the count never comes back to 0 and Shift stays down.
local LSHIFT, ONE = 0x2A, 0x02
local wantShift = 0

local function handle(scanCode, keyUp)
  if scanCode ~= ONE then return tolv_sendScanCode(scanCode, keyUp) end
  if keyUp then
    tolv_sendScanCode(ONE, true)
    wantShift = wantShift - 1
    if wantShift == 0 then tolv_sendScanCode(LSHIFT, true) end
  else
    wantShift = wantShift + 1
    if wantShift == 1 then tolv_sendScanCode(LSHIFT) end
    tolv_sendScanCode(ONE)
  end
end

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    handle(scanCode, keyUp)
  end
end
