-- Rules per application: each program gets rules of its own. In Windows
-- Terminal the Caps Lock key (英数) is the left Ctrl key; in Notepad 変換
-- opens the IME in hiragana and 無変換 in katakana. Other keys, and keys in
-- other programs, go on unchanged; a key's release is sent as its press
-- was, even when another program has come to the front meanwhile.
--
-- Characters that another program types go on as characters, and keys it
-- sends by virtual key alone (scan code 0) by their virtual key.
--
-- To adapt: key `rules` by the program's file name in lower case; `remap`
-- maps scan codes to scan codes, `press` gives a key's press an action.

local CAPS, LCTRL, HENKAN, MUHENKAN = 0x3A, 0x1D, 0x79, 0x7B

local function imeIn(mode)  -- IME_CMODE_* bits: 0x19 hiragana, 0x1B katakana
  return function() tolv_enableIme() tolv_setImeConversionMode(mode) end
end

local rules = {
  ["windowsterminal.exe"] = {remap = {[CAPS] = LCTRL}},
  ["notepad.exe"] = {press = {[HENKAN] = imeIn(0x19), [MUHENKAN] = imeIn(0x1B)}},
}
local held = {}  -- each key held: the scan code its press sent, or false

local function pressed(rule, scanCode)
  local action = rule.press and rule.press[scanCode]
  if action then action() return false end
  return rule.remap and rule.remap[scanCode] or scanCode
end

-- A key as its rule has it; a character, or a key with no scan code, as it came.
local function pass(rule, vkCode, scanCode, keyUp, character)
  if character then return tolv_sendUnicodeCharacter(character, keyUp) end
  if scanCode == 0 then return tolv_sendVkCode(vkCode, keyUp) end
  if held[scanCode] == nil and not keyUp then held[scanCode] = pressed(rule, scanCode) end
  local sent = held[scanCode]  -- nil: held since before the start
  if sent ~= false then tolv_sendScanCode(sent or scanCode, keyUp) end
  if keyUp then held[scanCode] = nil end
end

function main()
  tolv_waitInput()  -- sleeps until a key comes
  local program = tolv_getForegroundApp()
  local rule = rules[program and program:lower()] or {}
  while tolv_inputArray_size() > 0 do
    local vkCode, scanCode, keyUp, _, character = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    pass(rule, vkCode, scanCode, keyUp, character)
  end
end
