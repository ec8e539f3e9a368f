-- Typing text as characters, whatever the layout and the IME.

local send = require("tolvane.send")

local text = {}

local function unit(code)
  send.anyPress()
  tolv_sendUnicodeCharacter(code, false)
  tolv_sendUnicodeCharacter(code, true)
end

---Types a UTF-8 string, whatever the layout and the IME: each character as
---its UTF-16 code units, a press and a release each; a character beyond
---U+FFFF as a surrogate pair, the high unit first. "\n" is the Enter key and
---"\t" the Tab key; "\r" is left out; bytes that are no UTF-8 type U+FFFD.
function text.type(s)
  local i, n = 1, #s
  while i <= n do
    local c = s:byte(i)
    local code, length
    if c < 0x80 then code, length = c, 1
    elseif c >= 0xC2 and c <= 0xDF then code, length = c - 0xC0, 2
    elseif c >= 0xE0 and c <= 0xEF then code, length = c - 0xE0, 3
    elseif c >= 0xF0 and c <= 0xF4 then code, length = c - 0xF0, 4
    else code, length = nil, 1 end
    for j = 1, (code and length or 1) - 1 do
      local b = s:byte(i + j)
      if not b or b < 0x80 or b > 0xBF then code, length = nil, j break end
      code = code * 64 + b - 0x80
    end
    if code and (length == 3 and (code < 0x800 or (code >= 0xD800 and code <= 0xDFFF))
                 or length == 4 and (code < 0x10000 or code > 0x10FFFF)) then
      code = nil  -- an overlong form, a surrogate or beyond U+10FFFF
    end
    code = code or 0xFFFD
    if code == 0x0A then send.tap("enter")
    elseif code == 0x09 then send.tap("tab")
    elseif code == 0x0D then -- nothing
    elseif code >= 0x10000 then
      code = code - 0x10000
      unit(0xD800 + math.floor(code / 0x400))
      unit(0xDC00 + code % 0x400)
    else
      unit(code)
    end
    i = i + length
  end
end

return text
