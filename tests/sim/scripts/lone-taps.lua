-- Alt and Win sent in the ways that are, and are not, a lone tap: each key
-- of the timeline sends one of them at its press.
local sends = {
  [0x1E] = function() tolv_sendVkCode(0x12) tolv_sendVkCode(0xA4, true) end,          -- a: VK_MENU, VK_LMENU
  [0x30] = function() tolv_sendScanCode(0x38) tolv_sendVkCode(0xA4, true) end,        -- b: by scan, by vk
  [0x2E] = function() tolv_sendScanCode(0x38) tolv_sendUnicodeCharacter(0x41) tolv_sendUnicodeCharacter(0x41, true)
             tolv_sendScanCode(0x38, true) end,                                          -- c: a character between
  [0x20] = function() tolv_sendScanCode(0x38) tolv_sendVkCode(0xE8) tolv_sendVkCode(0xE8, true)
             tolv_sendScanCode(0x38, true) end,                                          -- d: the mask between
  [0x12] = function() tolv_sendScanCode(0xE05C) tolv_sendScanCode(0xE05C) tolv_sendScanCode(0xE05C, true) end,  -- e: Win, its repeat
  [0x21] = function() tolv_sendScanCode(0x38) tolv_sendScanCode(0xE038, true) tolv_sendScanCode(0x38, true) end, -- f: the other Alt between
}

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local _, sc, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if not up and sends[sc] then sends[sc]() end
  end
end
