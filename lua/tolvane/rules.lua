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
local basePasses = {}   -- id -> true: its tv.remap rule leaves shortcuts alone
local fallback          -- tv.run's rule: function(ev) returning an action, or nil

-- The modifiers of shortcuts, by group name: while one is held (tv.isHeld),
-- a rule made with shortcuts = "pass" lets its key go on as itself.
local shortcutModifiers = {"ctrl", "alt", "win"}

-- The options of a table of rules: shortcuts "remap" (the default: the rule
-- applies whatever is held) or "pass"; a layer's on and off.
local function rulesOptions(options, known, level)
  if options == nil then return {} end
  if type(options) ~= "table" then error("the rules' options are a table", level) end
  for name, value in pairs(options) do
    if not known[name] then error(("the rules have no option %q"):format(tostring(name)), level) end
    if name == "shortcuts" and value ~= "pass" and value ~= "remap" then
      error("shortcuts is \"pass\" or \"remap\", not " .. tostring(value), level)
    end
    if (name == "on" or name == "off") and type(value) ~= "function" then
      error(("a layer's %s is a function"):format(name), level)
    end
  end
  return options
end

-- A test of whether a shortcut's modifier is held, those named by the
-- rule's own condition apart (tv.when("ctrl", ...) still applies with Ctrl).
local function shortcutTest(named)
  return function()
    for _, name in ipairs(shortcutModifiers) do
      if not named[name] and state.isHeld(name) then return true end
    end
    return false
  end
end
local anyShortcut = shortcutTest({})

---A layer: a table of rules, key name = action, that is off until it is
---turned on (layer:on(), or as a dual-role key's hold). options: shortcuts
---("remap" or "pass", see tv.remap), on and off (functions called when the
---layer turns on and when it turns off).
function rules.layer(list, options)
  options = rulesOptions(options, {shortcuts = true, on = true, off = true}, 3)
  local layer = layers.new(ruleTable(list, 3), options.on, options.off)
  if options.shortcuts == "pass" then layer.passes = anyShortcut end
  return layer
end

---Rules that always apply, below the layers: tv.remap{capslock = "lctrl"}.
---options.shortcuts "pass" lets each key go on as itself while Ctrl, Alt
---or Win is held (Ctrl+1 stays Ctrl+1); "remap", the default, applies the
---rule whatever is held.
function rules.remap(list, options)
  options = rulesOptions(options, {shortcuts = true}, 3)
  for id, action in pairs(ruleTable(list, 3)) do
    base[id] = action
    basePasses[id] = options.shortcuts == "pass" or nil
  end
end

-- One rule of tv.remap, already checked.
function rules.setBase(id, action)
  base[id] = action
  basePasses[id] = nil
end

-- The modifiers that conditions of held modifiers name: test -> {group = true}.
local namedBy = setmetatable({}, {__mode = "k"})

-- The group of a modifier's name: "lctrl" and "ctrl" are "ctrl".
local function groupOf(name)
  name = name:lower()
  for _, group in ipairs(shortcutModifiers) do
    if name == group or name == "l" .. group or name == "r" .. group then return group end
  end
end

local function conditionOf(parts)
  local test = function()
    for _, name in ipairs(parts) do
      if not state.isHeld(name) then return false end
    end
    return true
  end
  local named = {}
  for _, name in ipairs(parts) do
    if groupOf(name) then named[groupOf(name)] = true end
  end
  namedBy[test] = named
  return test
end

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
    return conditionOf(parts)
  end
  if kind == "table" then
    local tests, named = {}, {}
    for i, c in ipairs(condition) do
      tests[i] = toCondition(c, level + 1)
      for group in pairs(namedBy[tests[i]] or {}) do named[group] = true end
    end
    local test = function(ev)
      for _, t in ipairs(tests) do
        if not t(ev) then return false end
      end
      return true
    end
    namedBy[test] = named
    return test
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
---tv.when("ctrl", {h = tv.without("ctrl", "backspace")}). options.shortcuts
---as for tv.remap; the modifiers that the condition names do not count.
function rules.when(condition, list, options)
  local test = toCondition(condition, 3)
  options = rulesOptions(options, {shortcuts = true}, 3)
  local layer = {test = test, rules = ruleTable(list, 3)}
  if options.shortcuts == "pass" then layer.passes = shortcutTest(namedBy[test] or {}) end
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
    if layer.rules[ev.id] ~= nil and not (layer.passes and layer.passes()) then return layer.rules[ev.id] end
  end
  for _, layer in ipairs(conditional) do
    if layer.rules[ev.id] ~= nil and layer.test(ev) and not (layer.passes and layer.passes()) then
      return layer.rules[ev.id]
    end
  end
  if base[ev.id] ~= nil then
    if basePasses[ev.id] and anyShortcut() then return true end
    return base[ev.id]
  end
  if fallback then
    local action = fallback(ev)
    if action ~= nil then return checked(action, 2) end
  end
  return true
end

return rules
