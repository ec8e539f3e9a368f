-- Rules: the layers, the conditional rules (tv.when), the base rules
-- (tv.remap) and tv.run's function, and the action they give a press.

local names = require("tolvane.names")
local state = require("tolvane.held")
local layers = require("tolvane.layers")
local actions = require("tolvane.actions")
local mouse = require("tolvane.mouse")

local lookup, members = names.lookup, names.members
local checked = actions.checked
local active = layers.active

local rules = {}

-- A rule of a mouse button or a wheel's direction has its events captured.
local function ruleTable(list, level)
  local byId = {}
  for key, action in pairs(list) do
    local id = lookup(key, level + 1).sc
    byId[id] = checked(action, level + 1)
    mouse.noteInput(id)
  end
  return byId
end

local offWhen = {}      -- tv.off's conditions
local conditional = {}  -- tv.when layers, in the order made
local base = {}         -- tv.remap
local fallback          -- tv.run's rule: function(ev) returning an action, or nil

---A layer: a table of rules, key name = action, that is off until it is
---turned on (layer:on(), or as a dual-role key's hold).
function rules.layer(list)
  return layers.new(ruleTable(list, 3))
end

---Rules that always apply, below the layers: tv.remap{capslock = "lctrl"}.
function rules.remap(list)
  for id, action in pairs(ruleTable(list, 3)) do base[id] = action end
end

-- One rule of tv.remap, already checked.
function rules.setBase(id, action) base[id] = action end

-- A condition's test; an error is reported level levels up.
local function toCondition(condition, level)
  local kind = type(condition)
  if kind == "function" then return condition end
  if kind == "string" then
    local parts = {}
    for part in condition:gmatch("[^+]+") do
      members(part, level + 1)
      parts[#parts + 1] = part
    end
    return function()
      for _, name in ipairs(parts) do
        if not state.isHeld(name) then return false end
      end
      return true
    end
  end
  if kind == "table" then
    local tests = {}
    for i, c in ipairs(condition) do tests[i] = toCondition(c, level + 1) end
    return function(ev)
      for _, test in ipairs(tests) do
        if not test(ev) then return false end
      end
      return true
    end
  end
  error("a condition is a function, a modifier name or a list, not a " .. kind, level)
end

---A condition from a function, a name of held modifiers ("ctrl+alt": each
---held, see tv.isHeld), or a list of conditions that must all hold.
function rules.condition(condition) return toCondition(condition, 3) end

---A condition that holds when the given one does not.
function rules.unless(condition)
  local test = toCondition(condition, 3)
  return function(ev) return not test(ev) end
end

---Rules that apply while a condition holds, checked at each press:
---tv.when("ctrl", {h = tv.without("ctrl", "backspace")}).
function rules.when(condition, list)
  local layer = {test = toCondition(condition, 3), rules = ruleTable(list, 3)}
  conditional[#conditional + 1] = layer
  return layer
end

---Turns every rule off while a condition holds: each key is then sent as
---itself, dual-role keys and layers included. tv.off(tv.app(nil, "UnityWndClass")).
function rules.off(condition)
  offWhen[#offWhen + 1] = toCondition(condition, 3)
end

-- Whether the rules are off for a fresh press.
function rules.isOff(ev)
  for _, test in ipairs(offWhen) do
    if test(ev) then return true end
  end
  return false
end

-- tv.run's rule, called for a fresh press that no other rule takes.
function rules.setFallback(rule) fallback = rule end

-- The action for a fresh press: the first rule that has the key.
function rules.actionFor(ev)
  for _, layer in ipairs(active) do
    if layer.rules[ev.id] ~= nil then return layer.rules[ev.id] end
  end
  for _, layer in ipairs(conditional) do
    if layer.rules[ev.id] ~= nil and layer.test(ev) then return layer.rules[ev.id] end
  end
  if base[ev.id] ~= nil then return base[ev.id] end
  if fallback then
    local action = fallback(ev)
    if action ~= nil then return checked(action, 2) end
  end
  return true
end

return rules
