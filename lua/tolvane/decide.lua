-- What each captured event becomes, in the order of precedence: a key
-- already held (its release and repeats go where its press went); the off
-- switch; a leader sequence, text expansion; chords; then the rules, whose
-- action may be a dual-role key that holds the events after it back.

local names = require("tolvane.names")
local send = require("tolvane.send")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local rules = require("tolvane.rules")
local dual = require("tolvane.dual")
local oneshot = require("tolvane.oneshot")
local expand = require("tolvane.expand")
local leader = require("tolvane.leader")

local lookup = names.lookup
local MOD = clock.MOD
local at = clock.at
local physical, held = state.physical, state.held
local restore, isSuspended = state.restore, state.isSuspended
local finish, checked = actions.finish, actions.checked

local decide = {}

local tapped = {}   -- id -> {fn, within, alone, time}
local chords = {}   -- list of {ids = {id = true}, size, action, within}
local pending = {}  -- chord keys held back: list of events
local pendingTimer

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

-- A fresh press takes every tap candidate's loneness.
local function otherPress(id)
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
  for _, ev in ipairs(events) do
    if dual.undecided() then dual.consider(ev) else dispatchPress(ev) end
  end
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

-- A fresh press, past the chords: its rule's action, or the key itself
-- when the rules are off.
function dispatchPress(ev, off)
  physical[ev.id] = ev.time
  otherPress(ev.id)
  local tap = tapped[ev.id]
  if tap then
    tap.alone, tap.time = not off, ev.time
    for other in pairs(physical) do
      if other ~= ev.id then tap.alone = false end
    end
  end
  if off then return actions.start(true, ev) end
  local action = rules.actionFor(ev)
  local isDual = dual.isAction(action)
  local shot = oneshot.beforePress(ev, action, isDual)
  if isDual then return dual.press(ev, dual.rulesFor(action, ev.id)) end
  actions.start(action, ev)
  if shot then oneshot.goesWith(shot, held[ev.id]) end
end

local function dispatchRepeat(ev)
  local entry = held[ev.id]
  if dual.absorbs(ev.id) then return end
  if not entry then return end
  if entry.outputs and #entry.outputs > 0 then
    local id = entry.outputs[#entry.outputs]
    if not isSuspended(id) then send.down(id) end
  elseif entry.stroke then
    actions.strike(entry.stroke)
  end
end

local function dispatchRelease(ev)
  -- The presses held back for a chord came before this release: they go on
  -- first, as ordinary presses.
  if #pending > 0 then flushPending() end
  if dual.release(ev) then return end
  physical[ev.id] = nil
  local entry = held[ev.id]
  held[ev.id] = nil
  if entry then finish(entry, ev) else send.sendKey(ev.id, true) end
  local tap = tapped[ev.id]
  if tap and tap.alone and (not tap.within or (ev.time - tap.time) % MOD < tap.within) then tap.fn(ev) end
  if tap then tap.alone = false end
end

-- An event as if no dual-role key were undecided.
local function ordinary(ev)
  if ev.up then return dispatchRelease(ev) end
  for _, p in ipairs(pending) do
    if p.id == ev.id then return end  -- a held-back key's repeats are dropped
  end
  if physical[ev.id] or held[ev.id] then
    ev.isRepeat = true
    if not rules.isOff(ev) then expand.notePress(ev) end
    return dispatchRepeat(ev)
  end
  dual.notePress(ev)
  send.pressedWithAltWin()
  if rules.isOff(ev) then return dispatchPress(ev, true) end
  if leader.take(ev) then
    otherPress(ev.id)
    physical[ev.id] = ev.time
    held[ev.id] = {}
    return
  end
  expand.notePress(ev)
  if not chordPress(ev) then dispatchPress(ev) end
end

-- One captured event, its timers already fired: held back while a
-- dual-role key is undecided.
function decide.take(ev)
  if dual.undecided() then return dual.consider(ev) end
  ordinary(ev)
end

local none = {}

---The captured events still held back, by a dual-role key or a chord's
---window, in the order they came (the order of their n, which tv.handle
---gives): the events a reload hands to the next script.
function decide.heldBack()
  local undecided = dual.heldBack()
  if not undecided and #pending == 0 then return none end
  local events = {}
  for _, ev in ipairs(undecided or none) do events[#events + 1] = ev end
  for _, ev in ipairs(pending) do events[#events + 1] = ev end
  table.sort(events, function(a, b) return a.n < b.n end)
  for i = #events, 2, -1 do
    if events[i] == events[i - 1] then table.remove(events, i) end  -- one event in both
  end
  return events
end

-- A held-back event, replayed with its own time: the timers due by then first.
local function again(ev)
  clock.fireTimers(ev.time)
  decide.take(ev)
end
dual.setPipeline(again)

return decide
