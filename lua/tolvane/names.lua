-- Key names: the keyboard layout in use, and a key's record from its name,
-- its group name or its scan code.

local keyTables = require("tolvane.keys")

local names = {}

local byName, byScan, byPair, layoutName = {}, {}, {}, nil

-- The names of the keys that the script has named, each once, in the order
-- named: tolvane-sim --check presses them in its timelines too.
names.named = {}
local namedSeen = {}

local function noteNamed(key)
  if key.name and not namedSeen[key.name] then
    namedSeen[key.name] = true
    names.named[#names.named + 1] = key.name
  end
  return key
end

-- Takes the layout's names; an error is reported level levels up.
function names.setLayout(name, level)
  local list = keyTables[name]
  if not list then error(("no keyboard layout is named %q: take \"jp\" or \"us\""):format(tostring(name)), level) end
  byName, byScan, byPair, layoutName = {}, {}, {}, name
  local keys = {}
  local all = {}
  for _, key in ipairs(list) do all[#all + 1] = key end
  for _, key in ipairs(keyTables.mouse) do all[#all + 1] = key end
  for _, key in ipairs(all) do
    byName[key.name] = key
    byScan[key.sc] = byScan[key.sc] or key
    byPair[key.sc * 0x10000 + key.vk] = key
    keys[key.name] = {sc = key.sc, vk = key.vk}
  end
  names.keys = keys
end

function names.current() return layoutName end

-- The keys of characters, and other names users try, by layout: a name
-- the layout lacks is answered with the one it has.
local byCharacter = {
  jp = {["-"] = "minus", ["^"] = "caret", ["\\"] = "yen", ["@"] = "at", ["["] = "lbracket",
        [";"] = "semicolon", [":"] = "colon", ["]"] = "rbracket", [","] = "comma", ["."] = "period",
        ["/"] = "slash", ["_"] = "ro", [" "] = "space"},
  us = {["-"] = "minus", ["="] = "equals", ["["] = "lbracket", ["]"] = "rbracket", ["\\"] = "backslash",
        [";"] = "semicolon", ["'"] = "quote", ["`"] = "grave", [","] = "comma", ["."] = "period",
        ["/"] = "slash", [" "] = "space"},
}
-- The characters typed with Shift, and their keys.
local byShifted = {
  jp = {["="] = "minus", ["~"] = "caret", ["|"] = "yen", ["`"] = "at", ["{"] = "lbracket", ["+"] = "semicolon",
        ["*"] = "colon", ["}"] = "rbracket", ["<"] = "comma", [">"] = "period", ["?"] = "slash", ["!"] = "1",
        ['"'] = "2", ["#"] = "3", ["$"] = "4", ["%"] = "5", ["&"] = "6", ["'"] = "7", ["("] = "8", [")"] = "9"},
  us = {["_"] = "minus", ["+"] = "equals", ["{"] = "lbracket", ["}"] = "rbracket", ["|"] = "backslash",
        [":"] = "semicolon", ['"'] = "quote", ["~"] = "grave", ["<"] = "comma", [">"] = "period", ["?"] = "slash",
        ["!"] = "1", ["@"] = "2", ["#"] = "3", ["$"] = "4", ["%"] = "5", ["^"] = "6", ["&"] = "7", ["*"] = "8",
        ["("] = "9", [")"] = "0"},
}
local aliases = {
  escape = "esc", ["return"] = "enter", del = "delete", ins = "insert", bs = "backspace", caps = "capslock",
  control = "ctrl", lcontrol = "lctrl", rcontrol = "rctrl", shiftl = "lshift", menu = "alt", lmenu = "lalt",
  rmenu = "ralt", windows = "win", super = "win", pgup = "pageup", pgdn = "pagedown", prtsc = "printscreen",
  backquote = "grave", equal = "equals", apostrophe = "quote", hankaku = "zenkaku", nonconvert = "muhenkan",
  convert = "henkan", katakana = "kana", hiragana = "kana",
}

-- The edit distance of two short names, two letters swapped one edit, up
-- to limit + 1.
local function distance(a, b, limit)
  if math.abs(#a - #b) > limit then return limit + 1 end
  local before, previous = nil, {}
  for j = 0, #b do previous[j] = j end
  for i = 1, #a do
    local row = {[0] = i}
    for j = 1, #b do
      local cost = a:sub(i, i) == b:sub(j, j) and 0 or 1
      row[j] = math.min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost)
      if before and i > 1 and j > 1 and a:sub(i, i) == b:sub(j - 1, j - 1) and a:sub(i - 1, i - 1) == b:sub(j, j) then
        row[j] = math.min(row[j], before[j - 2] + 1)
      end
    end
    before, previous = previous, row
  end
  return previous[#b]
end

-- The name of the layout's that a wrong name likely meant, or nil.
local function suggestion(key)
  local lower = key:lower()
  local wanted = (byCharacter[layoutName] or {})[key] or aliases[lower]
  if wanted and (byName[wanted] or keyTables.groups[wanted]) then return wanted, true end
  local best, bestDistance = nil, 3
  for name in pairs(byName) do
    local d = distance(lower, name, 2)
    if d < bestDistance or d == bestDistance and best and name < best then best, bestDistance = name, d end
  end
  for name in pairs(keyTables.groups) do
    local d = distance(lower, name, 2)
    if d < bestDistance then best, bestDistance = name, d end
  end
  if best and #lower >= 3 and bestDistance <= (#lower == 3 and 1 or 2) then return best, false end
end

local function unknownName(key, level)
  local message = ("no key is named %q in the %s layout"):format(key, layoutName)
  local wanted, exact = suggestion(key)
  local shifted = (byShifted[layoutName] or {})[key]
  if shifted then
    message = message .. (": %q is Shift and %q"):format(key, shifted)
  elseif wanted and exact then
    message = message .. (#key == 1 and (": the key of %q is %q") or (": take %q")):format(#key == 1 and key or wanted, wanted)
  elseif wanted then
    message = message .. (" (did you mean %q?)"):format(wanted)
  end
  error(message, level + 1)
end

-- A key's record {name, sc, vk} from a name (any case), a group name (its
-- left key) or a scan code; an error names what is wrong, at the caller's
-- caller's line when level is 3.
function names.lookup(key, level)
  local kind = type(key)
  if kind == "number" then
    return byScan[key] and noteNamed(byScan[key]) or {sc = key, vk = 0}
  elseif kind == "string" then
    local lower = key:lower()
    local found = byName[lower] or (keyTables.groups[lower] and byName[keyTables.groups[lower][1]])
    if found then return noteNamed(found) end
    unknownName(key, level)
  end
  error("a key is a name or a scan code, not a " .. kind, level)
end
local lookup = names.lookup

-- The scan codes a name stands for: both keys of a group, else the one key.
function names.members(key, level)
  if type(key) == "string" and keyTables.groups[key:lower()] then
    local list = {}
    for i, name in ipairs(keyTables.groups[key:lower()]) do list[i] = noteNamed(byName[name]).sc end
    return list
  end
  return {lookup(key, level + 1).sc}
end

---The scan code of a key (0xE000 or-ed in for an extended key); for a mouse
---button or a wheel's direction, the library's code for it (0x10001 for lbutton).
function names.sc(key) return lookup(key, 3).sc end

---The virtual key that the layout gives a key.
function names.vk(key) return lookup(key, 3).vk end

---The name of the key with a scan code (and a virtual key, to tell keys that
---share one apart: capslock and eisu), or nil.
function names.name(sc, vk)
  local key
  if vk then key = byPair[sc * 0x10000 + vk] else key = byScan[sc] end
  return key and key.name
end

return names
