-- Dual-role keys, taps and chords: what each captured event becomes.

local names = require("tolvane.names")
local send = require("tolvane.send")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local rules = require("tolvane.rules")

local lookup = names.lookup
local MOD = clock.MOD
local at = clock.at
local physical, held = state.physical, state.held
local restore, isSuspended = state.restore, state.isSuspended
local perform, finish, checked = actions.perform, actions.finish, actions.checked

local decide = {}

local duals = {}    -- id -> {tap, hold, timeout, state = nil|"pending"|"hold", timer}
local tapped = {}   -- id -> {fn, within, alone, time}
local chords = {}   -- list of {ids = {id = true}, size, action, within}
local pending = {}  -- chord keys held back: list of events
local pendingTimer

---A key with two roles: tapped (released before timeout ms with no other
---key pressed meanwhile) it does tap; held past timeout, or while another
---key is pressed, it does hold until it is released. The other key then
---comes with hold even when this key is released first. Without a timeout a
---lone press is a tap however long it lasts. Its own repeats change nothing.
---tv.dual("space", {tap = "space", hold = "lshift", timeout = 200})
function decide.dual(key, roles)
  local id = lookup(key, 3).sc
  if roles.timeout ~= nil and (type(roles.timeout) ~= "number" or roles.timeout <= 0) then
    error("a dual-role key's timeout is a number of milliseconds above 0", 2)
  end
  local tap, holding = roles.tap, roles.hold
  if tap == nil then tap = false end
  if holding == nil then holding = false end
  duals[id] = {tap = checked(tap, 3), hold = checked(holding, 3), timeout = roles.timeout}
end

---Calls fn after a key's release when it was tapped alone: no other key held
---at its press, none pressed before its release, released less than within
---ms (default: no limit) after its press. The key itself goes on as usual.
function decide.onTap(key, fn, within)
  tapped[lookup(key, 3).sc] = {fn = fn, within = within}
end

---A chord: keys pressed together, the last less than within ms (default
---50) after the first, in any order, do action instead (a function, or keys
---to tap). A key that can begin a chord waits for the window to pass.
function decide.chord(keys, action, within)
  if type(keys) ~= "table" or #keys < 2 then error("a chord takes a list of two keys or more", 2) end
  local ids = {}
  for _, key in ipairs(keys) do ids[lookup(key, 3).sc] = true end
  chords[#chords + 1] = {ids = ids, size = #keys, action = checked(action, 3), within = within or 50}
end

local dispatchPress

local function resolveHold(id, dual)
  if dual.timer then dual.timer.cancel() end
  dual.state, dual.timer = "hold", nil
  if dual.hold ~= false then restore() end
  held[id] = perform(dual.hold, {id = id, sc = id, time = tolv_getTime()})
end

-- A fresh press makes every undecided dual-role key a hold, and takes
-- every tap candidate's loneness.
local function otherPress(id)
  for other, dual in pairs(duals) do
    if other ~= id and dual.state == "pending" then resolveHold(other, dual) end
  end
  for other, tap in pairs(tapped) do
    if other ~= id then tap.alone = false end
  end
end

-- The chords that hold every key of a set of ids.
local function chordsWith(set, count)
  local found
  for _, chord in ipairs(chords) do
    local all = chord.size >= count
    for id in pairs(set) do all = all and chord.ids[id] end
    if all then
      found = found or {}
      found[#found + 1] = chord
    end
  end
  return found
end

-- The held-back presses go on as ordinary presses, in order.
local function flushPending()
  if pendingTimer then pendingTimer.cancel() end
  pendingTimer = nil
  local events = pending
  pending = {}
  for _, ev in ipairs(events) do dispatchPress(ev) end
end

local function shortest(list)
  local window
  for _, chord in ipairs(list) do window = math.min(window or chord.within, chord.within) end
  return window
end

-- A press that may belong to a chord: held back, or the chord done.
-- Returns true when the press is taken.
local function chordPress(ev)
  if #chords == 0 then return false end
  local set, count = {[ev.id] = true}, 1
  for _, p in ipairs(pending) do
    if not set[p.id] then set[p.id], count = true, count + 1 end
  end
  local candidates = chordsWith(set, count)
  if #pending > 0 and (not candidates or (ev.time - pending[1].time) % MOD > shortest(candidates)) then
    flushPending()
    return chordPress(ev)
  end
  if not candidates then return false end
  for _, chord in ipairs(candidates) do
    if chord.size == count and (#pending == 0 or (ev.time - pending[1].time) % MOD <= chord.within) then
      if pendingTimer then pendingTimer.cancel() end
      pendingTimer = nil
      otherPress(ev.id)
      restore()
      local events = pending
      events[#events + 1] = ev
      pending = {}
      for _, p in ipairs(events) do
        physical[p.id] = p.time
        held[p.id] = {}
      end
      if type(chord.action) == "function" then chord.action(ev)
      elseif chord.action ~= false then send.tap(unpack(type(chord.action) == "table" and chord.action or {chord.action})) end
      return true
    end
  end
  if #pending == 0 then
    pendingTimer = at(ev.time + shortest(candidates) + 1, flushPending)
  end
  pending[#pending + 1] = ev
  return true
end

function dispatchPress(ev)
  physical[ev.id] = ev.time
  otherPress(ev.id)
  local dual = duals[ev.id]
  if dual then
    dual.state = "pending"
    if dual.timeout then
      dual.timer = at(ev.time + dual.timeout, function() resolveHold(ev.id, dual) end)
    end
    return
  end
  local tap = tapped[ev.id]
  if tap then
    tap.alone, tap.time = true, ev.time
    for other in pairs(physical) do
      if other ~= ev.id then tap.alone = false end
    end
  end
  actions.start(rules.actionFor(ev), ev)
end

local function dispatchRepeat(ev)
  local entry = held[ev.id]
  if duals[ev.id] and duals[ev.id].state then return end
  if not entry then return end
  if entry.outputs and #entry.outputs > 0 then
    local id = entry.outputs[#entry.outputs]
    if not isSuspended(id) then send.down(id) end
  elseif entry.fn then
    entry.fn(ev)
  end
end

local function dispatchRelease(ev)
  for _, p in ipairs(pending) do
    if p.id == ev.id then
      flushPending()
      break
    end
  end
  physical[ev.id] = nil
  local dual = duals[ev.id]
  if dual and dual.state then
    local st = dual.state
    if dual.timer then dual.timer.cancel() end
    dual.state, dual.timer = nil, nil
    if st == "pending" then
      if dual.tap ~= false then restore() end
      finish(perform(dual.tap, ev))
    elseif held[ev.id] then
      finish(held[ev.id])
    end
    held[ev.id] = nil
    return
  end
  local entry = held[ev.id]
  held[ev.id] = nil
  if entry then finish(entry) else send.sendKey(ev.id, true) end
  local tap = tapped[ev.id]
  if tap and tap.alone and (not tap.within or (ev.time - tap.time) % MOD < tap.within) then tap.fn(ev) end
  if tap then tap.alone = false end
end

-- One captured event, its timers already fired.
function decide.take(ev)
  if ev.up then return dispatchRelease(ev) end
  for _, p in ipairs(pending) do
    if p.id == ev.id then return end  -- a held-back key's repeats are dropped
  end
  if physical[ev.id] or held[ev.id] then
    ev.isRepeat = true
    dispatchRepeat(ev)
  elseif not chordPress(ev) then
    dispatchPress(ev)
  end
end

return decide
