-- Text expansion: an abbreviation typed at the start of a word, then a
-- trigger key, is erased with Backspace and replaced by its text; the
-- trigger key then goes on as usual.

local names = require("tolvane.names")
local send = require("tolvane.send")
local text = require("tolvane.text")
local state = require("tolvane.held")

local expand = {}

local expansions = {}  -- {letters, text, triggers = {id = true}}
local word = ""        -- the letters typed since the word began
local atStart = true   -- the word began after a boundary, or at the first key

local boundaries, backspace = {}, nil
local function learnKeys()
  boundaries = {}
  for _, name in ipairs({"space", "enter", "tab"}) do boundaries[names.lookup(name, 1).sc] = true end
  boundaries[names.lookup("numenter", 1).sc] = true
  backspace = names.lookup("backspace", 1).sc
end

---Text expansion: abbreviation (letters and digits, by their key names)
---typed at the start of a word (after Space, Enter or Tab, or as the first
---thing typed) and followed by a trigger key (a name or a list, default
---"space") is erased with Backspace and replaced by text; the trigger key
---then goes on as usual. tv.expand("btw", "by the way").
function expand.add(abbreviation, replacement, trigger)
  if type(abbreviation) ~= "string" or not abbreviation:match("^[%l%d]+$") then
    error("an abbreviation is lower-case letters and digits", 2)
  end
  if type(replacement) ~= "string" then error("an abbreviation's text is a string", 2) end
  local triggers = {}
  for _, key in ipairs(type(trigger) == "table" and trigger or {trigger or "space"}) do
    triggers[names.lookup(key, 3).sc] = true
  end
  expansions[#expansions + 1] = {letters = abbreviation, text = replacement, triggers = triggers}
  learnKeys()
end

-- A press or a repeat that went through the off switch: what it adds to
-- the word, and the expansion it triggers, sent before the key goes on.
function expand.notePress(ev)
  if #expansions == 0 then return end
  local id = ev.id
  if atStart and word ~= "" then
    for _, e in ipairs(expansions) do
      if e.triggers[id] and e.letters == word then
        for _ = 1, #word do send.tap("backspace") end
        text.type(e.text)
        break
      end
    end
  end
  if boundaries[id] then
    word, atStart = "", true
  elseif id == backspace then
    if word == "" then atStart = false else word = word:sub(1, -2) end
  elseif state.modifiers[id] then
    return
  elseif ev.name and #ev.name == 1 and ev.name:match("[%l%d]") and not state.modifierDown() then
    word = word .. ev.name
  else
    word, atStart = "", false
  end
end

return expand
