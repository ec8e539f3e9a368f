-- A known-bad script for tolvane-sim --check: every key goes through a table
-- of its own, which leaves out the カタカナひらがな key (scan code 0x70); the
-- script indexes what it finds without looking, so that key raises an error.
local through = {}
for code = 0, 0xFF do
  through[code] = {scanCode = code}
  through[0xE000 + code] = {scanCode = 0xE000 + code}
end
through[0x70] = nil

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    tolv_sendScanCode(through[scanCode].scanCode, keyUp)
  end
end
