-- Key names: the keyboard layout in use, and a key's record from its name,
-- its group name or its scan code.

local keyTables = require("tolvane.keys")

local names = {}

local byName, byScan, byPair, layoutName = {}, {}, {}, nil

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

-- A key's record {name, sc, vk} from a name (any case), a group name (its
-- left key) or a scan code; an error names what is wrong, at the caller's
-- caller's line when level is 3.
function names.lookup(key, level)
  local kind = type(key)
  if kind == "number" then
    return byScan[key] or {sc = key, vk = 0}
  elseif kind == "string" then
    local lower = key:lower()
    local found = byName[lower] or (keyTables.groups[lower] and byName[keyTables.groups[lower][1]])
    if found then return found end
    error(("no key is named %q in the %s layout"):format(key, layoutName), level)
  end
  error("a key is a name or a scan code, not a " .. kind, level)
end
local lookup = names.lookup

-- The scan codes a name stands for: both keys of a group, else the one key.
function names.members(key, level)
  if type(key) == "string" and keyTables.groups[key:lower()] then
    local list = {}
    for i, name in ipairs(keyTables.groups[key:lower()]) do list[i] = byName[name].sc end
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
