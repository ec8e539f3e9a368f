-- One-shot modifiers: a modifier tapped alone is armed, holds nothing, and
-- goes with the next key that is no modifier, for that key only.

local names = require("tolvane.names")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local wait = require("tolvane.wait")

local MOD = clock.MOD

local oneshot = {}

local OneShot = {}
local armed    -- {shot, timer}: tapped alone, waiting for the next key
local applied  -- {id, entry}: the modifier held for the key it went with
local pressing = {}  -- held entries of one-shot keys down now
local pending = setmetatable({}, {__mode = "k"})  -- press -> true: the armed modifier waits for its output

-- The outcomes of each kind of waiting key whose output is its key's own:
-- the armed modifier goes with them; any other (a hold) leaves it armed.
local ownOutput = {dual = {tap = true}, autoShift = {tap = true, shifted = true}, taps = {taps = true}}

function oneshot.isOneShot(action) return getmetatable(action) == OneShot end

-- Whether a one-shot modifier is armed, to go with the next key.
function oneshot.isArmed() return armed ~= nil end

local known = {within = true, timeout = true}

---A one-shot modifier: the modifier, down while the key is held. Tapped
---alone (released within options.within ms, default 300), it arms: the
---next key that is no modifier comes with it, until that key's release or
---the next press. Another tap, or options.timeout ms (default 2000) from
---the release that armed it, cancels it. tv.oneShot("lshift").
function oneshot.new(key, options)
  local id = names.lookup(key, 3).sc
  options = options or {}
  if type(options) ~= "table" then error("a one-shot modifier's options are a table", 2) end
  for name, value in pairs(options) do
    if not known[name] then error(("a one-shot modifier has no option %q"):format(tostring(name)), 2) end
    if type(value) ~= "number" or value <= 0 then
      error(("a one-shot modifier's %s is a number of milliseconds above 0"):format(name), 2)
    end
  end
  return setmetatable({id = id, within = options.within or 300, timeout = options.timeout or 2000}, OneShot)
end

local function disarm()
  if armed then armed.timer.cancel() end
  armed = nil
end

-- The press of a one-shot key: its modifier down; its held entry.
function oneshot.press(shot, ev)
  local cancelling = armed ~= nil and armed.shot.id == shot.id
  if cancelling then disarm() end
  state.hold(shot.id)
  local entry = {outputs = {shot.id}, shot = {action = shot, time = ev.time, cancelling = cancelling}}
  pressing[#pressing + 1] = entry.shot
  return entry
end

-- Its release, the modifier already up: tapped alone in time, it arms.
function oneshot.release(press, ev)
  for i, p in ipairs(pressing) do
    if p == press then table.remove(pressing, i) break end
  end
  local now = ev and ev.time or tolv_getTime()
  local shot = press.action
  if press.used or press.cancelling or (now - press.time) % MOD >= shot.within then return end
  disarm()
  local arming = {shot = shot}
  arming.timer = clock.at(now + shot.timeout, function()
    if armed == arming then armed = nil end
  end)
  armed = arming
end

-- A fresh press of another key, before its action: the modifier given to
-- the last key is let go, a one-shot key held is used with this one, and
-- the armed modifier goes down for it when it is no modifier (a key whose
-- output comes later gets it at its decision, when its output is its own,
-- and leaves it armed otherwise). Returns the modifier's id for the key's
-- held entry, or nil.
function oneshot.beforePress(ev, action, later)
  if applied then
    local entry = applied.entry
    if entry.withShot then
      entry.withShot = nil
      state.unhold(applied.id)
    end
    applied = nil
  end
  for _, p in ipairs(pressing) do p.used = true end
  if not armed or state.modifiers[ev.id] or oneshot.isOneShot(action) then return nil end
  if later then
    pending[ev] = true
    return nil
  end
  local id = armed.shot.id
  disarm()
  state.hold(id)
  return id
end

-- The output of keys taken whole and done at once (a chord's, a combo's),
-- pressed at ev: the armed modifier goes with it, down around fn.
function oneshot.around(ev, fn)
  local id = oneshot.beforePress(ev, nil, false)
  fn()
  if id then state.unhold(id) end
end

-- The key's held entry, made after its action: it lets the modifier go.
function oneshot.goesWith(id, entry)
  entry.withShot = id
  applied = {id = id, entry = entry}
end

-- A waiting key decided as its own output: the armed modifier goes with it,
-- held with its key while the key is held down as that output.
wait.around(function(w, outcome, settle)
  local waited = pending[w.ev]
  pending[w.ev] = nil
  local outcomes = ownOutput[w.kind]
  if not (waited and armed and outcomes and outcomes[outcome]) then return settle() end
  local id = armed.shot.id
  disarm()
  state.hold(id)
  settle()
  local entry = state.held[w.ev.id]
  if entry and entry.outputs and #entry.outputs > 0 and not entry.withShot then
    oneshot.goesWith(id, entry)
  else
    state.unhold(id)
  end
end)

return oneshot
