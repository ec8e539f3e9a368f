-- Caps word: the letters of the next word come with Shift, so that they are
-- capitals, until a key that is no part of a word, a shortcut or an idle
-- time ends it. It holds nothing back: each key is decided at its press.
-- A key whose output comes later (a dual-role or an auto-shift letter) is
-- decided at its press too, and takes its Shift when it types itself: a
-- dual-role key's tap, an auto-shift key's tap.
--
--   letters             with Shift (a letter typed with Shift already keeps it too)
--   digits, - and _     (on jp the ろ key, _ with Shift), Backspace, Delete:
--                       as they are, it goes on
--   a modifier's press  nothing: Shift+letter, Ctrl+... are decided at the key
--   any other key       ends it, and goes on as itself; so does a key
--                       pressed with Ctrl, Alt or Win held
--   idle ms             without a fresh press (default 5000): it ends

local names = require("tolvane.names")
local keyTables = require("tolvane.keys")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local wait = require("tolvane.wait")

local capsword = {}

local SHIFT = 0x2A  -- the left Shift, sent with the letters

local letters = {}
for _, key in ipairs(keyTables.jp) do
  if key.name:match("^%l$") then letters[key.sc] = true end
end

-- The keys that keep it by default, by scan code: digits, -, ろ, Backspace, Delete.
local defaultKeeps = {[0x0C] = true, [0x73] = true, [0x0E] = true, [0xE053] = true}
for sc = 0x02, 0x0B do defaultKeeps[sc] = true end

local current  -- the caps word on: {options, timer}, or nil
local shifted = {}  -- {id, entry}: the held keys whose Shift caps word holds

local Toggle = {}  -- the toggles made, function -> true
local pending = setmetatable({}, {__mode = "k"})  -- press -> true: a capital once it types itself

-- The outcome of each kind of waiting key that types the key itself.
local typesKey = {dual = "tap", autoShift = "tap"}

-- The Shift given to held letters let go, before another key or at the end.
local function letGo()
  for i = #shifted, 1, -1 do
    local s = shifted[i]
    shifted[i] = nil
    if state.held[s.id] == s.entry and s.entry.withShot == SHIFT then
      s.entry.withShot = nil
      state.unhold(SHIFT)
    end
  end
end

local function stop()
  if not current then return end
  if current.timer then current.timer.cancel() end
  current = nil
  letGo()
end

local function restartTimer(time)
  if current.timer then current.timer.cancel() end
  if current.options.idle then current.timer = clock.at(time + current.options.idle, stop) end
end

local known = {idle = true, ends = true, keeps = true}

local function keySet(list, what, level)
  local set = {}
  if list == nil then return set end
  if type(list) ~= "table" then error(("caps word's %s is a list of keys"):format(what), level) end
  for _, key in ipairs(list) do
    for _, id in ipairs(names.members(key, level + 1)) do set[id] = true end
  end
  return set
end

---Caps word: an action (a function) that turns caps word on, or off when
---it is on. options: idle (ms without a press that end it, default 5000,
---false for none), ends (keys that end it though they would keep it),
---keeps (keys that keep it besides letters, digits, - and _, Backspace and
---Delete). tv.chord({"lshift", "rshift"}, tv.capsWord()).
function capsword.new(options)
  options = options or {}
  if type(options) ~= "table" then error("caps word's options are a table", 2) end
  for name in pairs(options) do
    if not known[name] then error(("caps word has no option %q"):format(tostring(name)), 2) end
  end
  local idle = options.idle
  if idle == nil then idle = 5000 end
  if idle ~= false and (type(idle) ~= "number" or idle <= 0) then
    error("caps word's idle is a number of milliseconds above 0, or false", 2)
  end
  local o = {idle = idle, ends = keySet(options.ends, "ends", 3), keeps = keySet(options.keeps, "keeps", 3)}
  local function toggle(ev)
    if current then return stop() end
    current = {options = o}
    restartTimer(ev and ev.time or tolv_getTime())
  end
  Toggle[toggle] = true
  return toggle
end

---Whether caps word is on.
function capsword.isOn() return current ~= nil end

local shortcut = {"ctrl", "alt", "win"}

-- Whether a key keeps caps word on, and whether it takes Shift.
local function verdict(id, o)
  if o.ends[id] then return false end
  for _, name in ipairs(shortcut) do
    if state.isHeld(name) then return false end
  end
  if letters[id] then return true, not state.isHeld("shift") end
  return o.keeps[id] or defaultKeeps[id] or false, false
end

-- A fresh press, its action known, before the action is done: caps word
-- goes on or ends. Returns the Shift's id when the key takes Shift, now held.
function capsword.beforePress(ev, action, later)
  if not current or Toggle[action] then return nil end
  letGo()
  if state.modifiers[ev.id] then return nil end
  restartTimer(ev.time)
  local keeps, shift = verdict(ev.id, current.options)
  if not keeps then
    stop()
    return nil
  end
  if not shift then return nil end
  if later then
    pending[ev] = true
    return nil
  end
  state.hold(SHIFT)
  return SHIFT
end

-- The key's held entry, made after its action: it holds the Shift until its
-- release, or until the next key.
function capsword.goesWith(id, entry)
  if entry.withShot then return state.unhold(SHIFT) end
  entry.withShot = SHIFT
  shifted[#shifted + 1] = {id = id, entry = entry}
end

-- The output of keys taken whole and done at once (a chord's, a combo's),
-- done by fn: judged as the last key it sends, pressed at ev. A letter is
-- a capital; a list with a modifier (a shortcut) ends it; a function, a
-- layer or any other action leaves it as it is.
function capsword.around(action, ev, fn)
  if not current or Toggle[action] then return fn() end
  local list = action
  if type(action) == "string" or type(action) == "number" then list = {action} end
  if type(list) ~= "table" or getmetatable(list) ~= nil or #list == 0 then return fn() end
  letGo()
  restartTimer(ev.time)
  local id
  for _, key in ipairs(list) do
    id = names.lookup(key, 1).sc
    if state.modifiers[id] then
      stop()
      return fn()
    end
  end
  local keeps, shift = verdict(id, current.options)
  if not keeps then stop() end
  if not shift then return fn() end
  state.hold(SHIFT)
  fn()
  state.unhold(SHIFT)
end

-- A waiting key decided: a capital typed with Shift, caps word still on;
-- the Shift goes with its key while the key is held down as its tap.
wait.around(function(w, outcome, settle)
  local capital = pending[w.ev]
  pending[w.ev] = nil
  if not (capital and current and typesKey[w.kind] == outcome) then return settle() end
  state.hold(SHIFT)
  settle()
  local entry = state.held[w.ev.id]
  if entry and entry.outputs and #entry.outputs > 0 then
    capsword.goesWith(w.ev.id, entry)
  else
    state.unhold(SHIFT)
  end
end)

return capsword
