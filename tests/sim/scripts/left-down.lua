-- Sends keys down of each kind and releases only some: what is left down is
-- reported at the end of the run. The last argument of the timeline's first
-- key chooses how the run ends.
tolv_sendVkCode(0xA2)            -- left Ctrl by virtual key, left down
tolv_sendScanCode(0xE01D)        -- right Ctrl by scan code, left down
tolv_sendScanCode(0x1E)          -- a, released below
tolv_sendUnicodeCharacter(0xE9)  -- é, left down
tolv_sendVkCode(0xE8)            -- a key of no name, left down
tolv_sendScanCode(0x1E, true)

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, _, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if vkCode == 0x58 and not keyUp then os.exit(3) end  -- x
    if vkCode == 0x5A and not keyUp then error("z") end  -- z
    if vkCode == 0x52 and not keyUp then                 -- r: all released
      tolv_sendVkCode(0xA2, true)
      tolv_sendScanCode(0xE01D, true)
      tolv_sendUnicodeCharacter(0xE9, true)
      tolv_sendVkCode(0xE8, true)
    end
  end
end
