-- Combos, a kind of waiting key (tolvane.wait): keys pressed together, each
-- within a window of the first, in any order, do an action in their place.
-- Like a dual-role key's, a combo of letters keeps out of typing: a press in
-- a typing streak, or with a key of the same hand held, begins none.
--
-- Its rules, by moment:
--   (begin)        priorIdle  pressed within priorIdle ms of the last press: no combo
--                  hands      a key of the same hand held: no combo
--   other press    repeat     a repeat of a key in: dropped
--                  window     no combo has the keys so far and this one, within its window: "keys"
--                  complete   a combo has all its keys in: "combo"
--                  joins      the key is in, the combo waits on
--   other release  joined     a key that is in released: "keys"
--                  before     a key held from before released: held back
--   release        release    the first key released: "keys"
--   timer          window     the longest window over: "keys"
-- "keys": the first press goes on as an ordinary press, and every event
-- held back after it is replayed.

local names = require("tolvane.names")
local keyTables = require("tolvane.keys")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local wait = require("tolvane.wait")
local dual = require("tolvane.dual")
local oneshot = require("tolvane.oneshot")
local capsword = require("tolvane.capsword")

local MOD = clock.MOD
local physical = state.physical

local combo = {}

local combos = {}  -- {ids = {id = true}, size, action, within, priorIdle, hands}
local lastPress    -- the time of the last fresh press no modifier, for the streak
local onward       -- a press past the combos: function(ev) (tolvane.decide)

function combo.setOnward(fn) onward = fn end

-- The defaults by kind of combo: one of letters keeps out of typing, as a
-- dual-role key's streak and hands rules do; one with another key has
-- neither, so that a thumb key or a modifier and a letter combine at once.
combo.defaults = {
  letter = {priorIdle = 400, hands = true},
  other = {priorIdle = false, hands = false},
}

local letters = {}
for _, key in ipairs(keyTables.jp) do
  if key.name:match("^%l$") or key.name == "semicolon" then letters[key.sc] = true end
end

local sameHand = dual.sameHand

local function duration(value, what)
  if value == false or value == 0 then return false end
  if type(value) ~= "number" or value < 0 then
    error(("a combo's %s is a number of milliseconds, 0 or false for none"):format(what), 4)
  end
  return value
end

local known = {within = true, priorIdle = true, hands = true}

---A combo: keys pressed together, each within options.within ms (default
---50) of the first, in any order, do action instead (a key, keys to tap, a
---stroke or a function). A combo of letters keeps out of typing by the
---dual-role keys' typing rules: priorIdle (a press within that many ms of
---the last press begins no combo; 400 by default) and hands (nor one with
---a key of the same hand held; true); other combos have neither by
---default. tv.combo({"j", "k"}, "esc").
function combo.new(keys, action, options)
  if type(keys) ~= "table" or #keys < 2 then error("a combo takes a list of two keys or more", 2) end
  options = options or {}
  if type(options) ~= "table" then error("a combo's options are a table", 2) end
  for name in pairs(options) do
    if not known[name] then error(("a combo has no option %q"):format(tostring(name)), 2) end
  end
  local ids, allLetters = {}, true
  for _, key in ipairs(keys) do
    local id = names.lookup(key, 3).sc
    ids[id] = true
    allLetters = allLetters and letters[id] or false
  end
  local default = combo.defaults[allLetters and "letter" or "other"]
  local within = options.within or 50
  if type(within) ~= "number" or within <= 0 then error("a combo's within is a number of milliseconds above 0", 2) end
  local priorIdle = options.priorIdle
  if priorIdle == nil then priorIdle = default.priorIdle end
  local hands = options.hands
  if hands == nil then hands = default.hands end
  if type(hands) ~= "boolean" then error("a combo's hands option is true or false", 2) end
  combos[#combos + 1] = {ids = ids, size = #keys, action = actions.checked(action, 3), within = within,
                         priorIdle = duration(priorIdle, "priorIdle"), hands = hands}
end

-- The combos that have every key of a set and id, pressed by time.
local function candidates(list, set, id, elapsed)
  local found = {}
  for _, c in ipairs(list) do
    local all = c.ids[id] and elapsed <= c.within
    for member in pairs(set) do all = all and c.ids[member] end
    if all then found[#found + 1] = c end
  end
  return found
end

local byMoment = {
  otherPress = {
    {name = "repeat", fn = function(w, ev)
      if w.data.set[ev.id] then return "drop" end
    end},
    {name = "window", fn = function(w, ev)
      local d = w.data
      d.next = candidates(d.combos, d.set, ev.id, (ev.time - w.ev.time) % MOD)
      if #d.next == 0 then return "keys" end
    end},
    {name = "complete", fn = function(w)
      local d = w.data
      for _, c in ipairs(d.next) do
        if c.size == d.count + 1 then
          d.done = c
          return "combo"
        end
      end
    end},
    {name = "joins", fn = function(w, ev)
      local d = w.data
      d.set[ev.id], d.count, d.combos = true, d.count + 1, d.next
      return "wait"
    end},
  },
  otherRelease = {
    {name = "joined", fn = function(w, ev)
      if w.data.set[ev.id] then return "keys" end
    end},
    {name = "before", fn = function() return "wait" end},
  },
  release = {{name = "release", fn = function() return "keys" end}},
  timer = {{name = "window", fn = function() return "keys" end}},
}

-- The combo's action, its keys taken whole; or the first press on as an
-- ordinary press, and the rest replayed.
function byMoment.settle(w, outcome, ev)
  if outcome ~= "combo" then return onward(w.ev) end
  local d = w.data
  state.take(w.ev.id, w.ev.time)
  for _, e in ipairs(w.queue) do
    if not e.up and d.set[e.id] or e == ev then wait.takeWhole(w, e) end
  end
  state.restore()
  local action = d.done.action
  oneshot.around(ev, function()
    capsword.around(action, ev, function() actions.finish(actions.perform(action, ev)) end)
  end)
end

wait.kind("combo", byMoment)

-- A fresh press: it begins a combo's wait, or goes on (false).
function combo.take(ev)
  if #combos == 0 then return false end
  local gap = lastPress and (ev.time - lastPress) % MOD
  if not state.modifiers[ev.id] then lastPress = ev.time end
  local list = {}
  for _, c in ipairs(combos) do
    local ok = c.ids[ev.id] and not (c.priorIdle and gap and gap < c.priorIdle)
    if ok and c.hands then
      for id in pairs(physical) do
        if id ~= ev.id and sameHand(id, ev.id) then ok = false end
      end
    end
    if ok then list[#list + 1] = c end
  end
  if #list == 0 then return false end
  local longest = 0
  for _, c in ipairs(list) do longest = math.max(longest, c.within) end
  local w = wait.begin("combo", ev, {set = {[ev.id] = true}, count = 1, combos = list})
  wait.setTimer(w, ev.time + longest + 1)
  return true
end

return combo
