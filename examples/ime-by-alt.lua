-- IME by Alt: tapping the left Alt key alone closes the IME (direct input),
-- tapping the right Alt key alone opens it (Japanese input), so that each
-- key always leads to one known state. Alt held with another key is still
-- Alt: Alt+Tab, Alt+F4 and menu shortcuts work as before. Every key goes on
-- unchanged, Alt included.
--
-- A lone Alt tap would also put the focus on the window's menu bar. To keep
-- it where it is, the script sends an unassigned virtual key (0xE8) just
-- before the Alt key's release: the system then takes the Alt key as used
-- with another key.
--
-- To adapt: swap the two actions in `tapped`, or give them to other keys by
-- their scan codes (for example 0x7B 無変換 and 0x79 変換).

local LEFT_ALT, RIGHT_ALT = 0x38, 0xE038  -- the right Alt key is extended
local MASK = 0xE8

local tapped = {
  [LEFT_ALT] = tolv_disableIme,
  [RIGHT_ALT] = tolv_enableIme,
}

local down = {}   -- every key held now
local alone = {}  -- each Alt key held: true while no other key is or was down

local function press(scanCode)
  for key in pairs(alone) do
    if key ~= scanCode then alone[key] = false end
  end
  if tapped[scanCode] and not down[scanCode] then  -- a key repeat keeps its state
    alone[scanCode] = next(down) == nil
  end
  down[scanCode] = true
  tolv_sendScanCode(scanCode, false)
end

local function release(scanCode)
  local wasAlone = alone[scanCode]
  alone[scanCode], down[scanCode] = nil, nil
  if wasAlone then
    tolv_sendVkCode(MASK, false)
    tolv_sendVkCode(MASK, true)
  end
  tolv_sendScanCode(scanCode, true)
  if wasAlone then tapped[scanCode]() end
end

function main()
  tolv_waitInput()  -- sleeps until a key comes
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if keyUp then release(scanCode) else press(scanCode) end
  end
end
