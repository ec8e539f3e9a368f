-- What the script has just typed, as the rules of dual-role keys read it:
-- the kind of place the next key comes to, from the last keys sent (no
-- characters are kept, only the kind of the last press sent).
--   typed.sent(id, down)   a press sent of the key id; down: the keys sent
--                          as held at that moment (tolvane.send's table)
--   typed.context()        "sentence" (after Enter, or after a sentence's
--                          end and a space), "space"
--                          (after a space inside a sentence), "word" (after
--                          a small letter, a digit or a mark that a space
--                          follows: . , ; ! ?), "capital" (after a
--                          capital), "mark" (after another character) or
--                          "other" (after a shortcut,
--                          Backspace, an arrow..., or nothing typed yet)

local typed = {}

local LSHIFT, RSHIFT = 0x2A, 0x36
local controls = {0x1D, 0xE01D, 0x38, 0xE038, 0xE05B, 0xE05C}  -- Ctrl, Alt, Win
local modifiers = {[LSHIFT] = true, [RSHIFT] = true}
for _, id in ipairs(controls) do modifiers[id] = true end

-- The kind of a press by scan code: letters and digits (the rows of both
-- layouts), the marks beside them.
local kinds = {[0x39] = "space", [0x1C] = "enter", [0xE01C] = "enter"}
local function row(kind, first, last)
  for sc = first, last do kinds[sc] = kind end
end
row("mark", 0x02, 0x0D) row("mark", 0x10, 0x1B) row("mark", 0x1E, 0x29) row("mark", 0x2B, 0x35)
row("char", 0x02, 0x0B)  -- 1 to 0
row("char", 0x10, 0x19)  -- q to p
row("char", 0x1E, 0x26)  -- a to l
row("char", 0x2C, 0x32)  -- z to m
kinds[0x73], kinds[0x7D] = "mark", "mark"  -- ろ and ￥ (jp)

-- A sentence's end: . at any time, ! (Shift+1) and ? (Shift+/); and the
-- marks that a space follows: , and ; (both layouts).
local stops = {[0x34] = "any", [0x02] = "shift", [0x35] = "shift"}
local pauses = {[0x33] = true, [0x27] = true}

local last = "other"     -- the kind of the last press sent: sentence, space, word, capital, mark, stop, other

function typed.sent(id, down)
  if modifiers[id] then return end
  for _, c in ipairs(controls) do
    if down[c] then
      last = "other"
      return
    end
  end
  local kind = kinds[id]
  local shift = down[LSHIFT] or down[RSHIFT]
  local stop = stops[id]
  if kind == "enter" then
    last = "sentence"
  elseif kind == "space" then
    last = (last == "stop" or last == "sentence") and "sentence" or "space"
  elseif stop == "any" or (stop == "shift" and shift) then
    last = "stop"
  elseif pauses[id] then
    last = "word"
  elseif kind == "char" and shift and id > 0x0B then
    last = "capital"
  elseif kind == "char" and not shift then
    last = "word"
  elseif kind == "char" or kind == "mark" then
    last = "mark"
  else
    last = "other"
  end
end

function typed.context()
  if last == "stop" then return "word" end
  return last
end

return typed
