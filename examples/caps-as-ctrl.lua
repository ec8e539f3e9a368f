-- Caps Lock as Ctrl: the Caps Lock key acts as a left Ctrl key, held with
-- other keys or alone; every other key goes on unchanged. Caps Lock itself
-- no longer toggles.
--
-- On a Japanese keyboard this is the 英数 key: the layout gives it the
-- virtual key 0xF0 alone and 0x14 (Caps Lock) with Shift, but its scan code
-- is always 0x3A, so the script looks at the scan code.
--
-- To adapt: the table maps a scan code to the scan code sent in its place
-- (the guide's key table lists them). Add a line for each key to remap; two
-- lines that point at each other swap two keys. An extended key's code has
-- 0xE000 in it, for example 0xE01D for the right Ctrl key.

local remap = {
  [0x3A] = 0x1D,  -- Caps Lock (英数) -> left Ctrl
}

function main()
  tolv_waitInput()  -- sleeps until a key comes
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    tolv_sendScanCode(remap[scanCode] or scanCode, keyUp)
  end
end
