-- What each captured event becomes, in the order of precedence: a key
-- already held (its release and repeats go where its press went); the off
-- switch; a leader sequence, text expansion; chords; then the rules, whose
-- action may be a dual-role key. A chord's first key and an undecided
-- dual-role key wait, and hold the events after them back (tolvane.wait).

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
local capsword = require("tolvane.capsword")
local autoshift = require("tolvane.autoshift")
local combo = require("tolvane.combo")
local taps = require("tolvane.taps")
local thumbshift = require("tolvane.thumbshift")
local wait = require("tolvane.wait")

local lookup = names.lookup
local MOD = clock.MOD
local physical, held = state.physical, state.held
local restore, isSuspended = state.restore, state.isSuspended
local finish, checked = actions.finish, actions.checked

local decide = {}

local tapped = {}   -- id -> {fn, within, alone, time}
local chords = {}   -- list of {ids = {id = true}, size, action, within}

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

-- The chords that hold every key of a set of ids, and one more id.
local function chordsWith(set, count, id)
  local found
  for _, chord in ipairs(chords) do
    local all = chord.size >= count and (id == nil or chord.ids[id])
    for member in pairs(set) do all = all and chord.ids[member] end
    if all then
      found = found or {}
      found[#found + 1] = chord
    end
  end
  return found
end

local function shortest(list)
  local window
  for _, chord in ipairs(list) do window = math.min(window or chord.within, chord.within) end
  return window
end

-- A chord's keys, as a kind of waiting key (tolvane.wait): the first press
-- waits, each press of another key of a chord joins it, and the chord is
-- done once all its keys are in, within its window. Anything else lets the
-- presses go on as ordinary presses: "keys". w.data is {set, count}.
local chordRules = {
  otherPress = {
    {name = "repeat", fn = function(w, ev)  -- a held-back key's repeats are dropped
      if w.data.set[ev.id] then return "drop" end
    end},
    {name = "window", fn = function(w, ev)
      local d = w.data
      local candidates = chordsWith(d.set, d.count + 1, ev.id)
      if not candidates or (ev.time - w.ev.time) % MOD > shortest(candidates) then return "keys" end
    end},
    {name = "complete", fn = function(w, ev)
      local d = w.data
      for _, chord in ipairs(chordsWith(d.set, d.count + 1, ev.id)) do
        if chord.size == d.count + 1 and (ev.time - w.ev.time) % MOD <= chord.within then
          d.chord = chord
          return "chord"
        end
      end
    end},
    {name = "joins", fn = function(w, ev)
      w.data.set[ev.id], w.data.count = true, w.data.count + 1
      return "wait"
    end},
  },
  otherRelease = {{name = "release", fn = function() return "keys" end}},
  release = {{name = "release", fn = function() return "keys" end}},
  timer = {{name = "window", fn = function() return "keys" end}},
}

-- The chord's output, its keys taken whole; or its presses on as ordinary
-- presses, the event that ended the wait replayed after them.
function chordRules.settle(w, outcome, ev, moment)
  local presses = {w.ev}
  local last = moment ~= "timer" and outcome ~= "chord" and #w.queue or #w.queue + 1
  for i = 1, last - 1 do presses[#presses + 1] = w.queue[i] end
  w.queue = {w.queue[last]}
  if outcome == "chord" then
    otherPress(ev.id)
    restore()
    for _, p in ipairs(presses) do state.take(p.id, p.time) end
    local action = w.data.chord.action
    oneshot.around(ev, function()
      capsword.around(action, ev, function()
        if type(action) == "function" then action(ev)
        elseif action ~= false then send.tap(unpack(type(action) == "table" and action or {action})) end
      end)
    end)
    return
  end
  for _, p in ipairs(presses) do
    if not wait.take(p) then dispatchPress(p) end
  end
end

wait.kind("chord", chordRules)

-- A press that may begin a chord: it waits. Returns true when it does.
local function chordPress(ev)
  if #chords == 0 then return false end
  local candidates = chordsWith({[ev.id] = true}, 1)
  if not candidates then return false end
  local w = wait.begin("chord", ev, {set = {[ev.id] = true}, count = 1})
  wait.setTimer(w, ev.time + shortest(candidates) + 1)
  return true
end

-- A fresh press, past the chords: its rule's action, or the key itself
-- when the rules are off.
function dispatchPress(ev, off)
  state.press(ev.id, ev.time)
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
  local later = isDual or autoshift.isAction(action)  -- its output comes later
    or taps.isAction(action) and not action.pass or thumbshift.isAction(action)
  local shot = oneshot.beforePress(ev, action, later)
  local capital = capsword.beforePress(ev, action, later)
  if isDual then return dual.press(ev, dual.rulesFor(action, ev.id)) end
  if autoshift.isAction(action) then return autoshift.press(ev, action) end
  if taps.isAction(action) then
    taps.press(ev, action)  -- counted taps that pass go on at once, as the key
    if not action.pass then return end
  else
    actions.start(action, ev)
  end
  if shot then oneshot.goesWith(shot, held[ev.id]) end
  if capital then capsword.goesWith(ev.id, held[ev.id]) end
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
  if dual.release(ev) then return end
  local entry = state.release(ev.id)
  if entry then finish(entry, ev) else send.sendKey(ev.id, true) end
  taps.noteRelease(ev)
  local tap = tapped[ev.id]
  if tap and tap.alone and (not tap.within or (ev.time - tap.time) % MOD < tap.within) then tap.fn(ev) end
  if tap then tap.alone = false end
end

-- An event that no waiting key holds back.
local function handleOrdinary(ev)
  if ev.up then
    dual.noteRelease(ev)
    return dispatchRelease(ev)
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
    state.take(ev.id, ev.time)
    return
  end
  expand.notePress(ev)
  taps.notePress(ev)
  if combo.take(ev) then return end
  if not chordPress(ev) then dispatchPress(ev) end
end

-- What is sent for an event goes where it was made (tolvane.send).
local function ordinary(ev)
  local before = send.handling(ev)
  handleOrdinary(ev)
  send.handling(before)
end
wait.setPipeline(ordinary)
combo.setOnward(function(ev)
  if not chordPress(ev) then dispatchPress(ev) end
end)

-- One captured event, its timers already fired: held back while a key
-- waits (tolvane.wait).
function decide.take(ev)
  if not wait.take(ev) then ordinary(ev) end
end

return decide
