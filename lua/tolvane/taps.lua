-- Counted taps (a tap dance): a key tapped n times, each press within a
-- window of the last release, does the action for n; held on its n-th
-- press, the hold's action for n. Another key pressed ends the count.
--
-- By default it is a kind of waiting key (tolvane.wait), the events after
-- its first press held back until the count is known. Its rules, by moment:
--   repeat         again      pressed again after a release: the count goes
--                             up and the window starts again (its own
--                             repeats while down are dropped)
--   release        last       released on the last count there is: "taps"
--                  counted    otherwise the window starts from the release
--   timer          window     the window over: "hold" when the key is down,
--                             "taps" when it is up
--   other press    interrupt  another key pressed: "hold" when it is down
--                             and the count has a hold, else "taps"
--   other release  before     a key held from before released: held back
-- With pass = true nothing waits: the key goes on as itself at once, and
-- the action for the count is done besides, at the count's release.

local clock = require("tolvane.clock")
local send = require("tolvane.send")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local wait = require("tolvane.wait")

local MOD = clock.MOD
local perform, finish = actions.perform, actions.finish

local taps = {}

local Taps = {}

function taps.isAction(action) return getmetatable(action) == Taps end

local known = {within = true, hold = true, pass = true}

---Counted taps: an action. options[n] is the action for n taps, options.hold[n]
---for the key held on its n-th press; options.within (default 200): a
---press less than that many ms after the last release counts on, a press
---held that long is a hold. With options.pass the key goes on as itself at once,
---and the action for n is done besides (no hold). tv.taps{"esc", "capslock"}.
function taps.new(options)
  if type(options) ~= "table" then error("counted taps take a table of actions", 2) end
  for name in pairs(options) do
    if type(name) ~= "number" and not known[name] then
      error(("counted taps have no option %q"):format(tostring(name)), 2)
    end
  end
  local within = options.within or 200
  if type(within) ~= "number" or within <= 0 then
    error("counted taps' within is a number of milliseconds above 0", 2)
  end
  local counts, hold, max = {}, {}, 0
  for n, action in pairs(options) do
    if type(n) == "number" then
      if n < 1 or n % 1 ~= 0 then error("counted taps are counted from 1", 2) end
      counts[n] = actions.checked(action, 3)
      max = math.max(max, n)
    end
  end
  if options.hold ~= nil then
    if type(options.hold) ~= "table" then error("counted taps' hold is a table of actions by count", 2) end
    if options.pass then error("counted taps that pass have no hold", 2) end
    for n, action in pairs(options.hold) do
      if type(n) ~= "number" or n < 1 or n % 1 ~= 0 then error("counted taps are counted from 1", 2) end
      hold[n] = actions.checked(action, 3)
      max = math.max(max, n)
    end
  end
  if max == 0 then error("counted taps take an action for a count", 2) end
  return setmetatable({counts = counts, hold = hold, max = max, within = within, pass = options.pass and true},
                      Taps)
end

-- The waiting kind.

local byMoment = {
  ["repeat"] = {
    {name = "again", fn = function(w, ev)
      local d = w.data
      if d.down then return nil end
      d.down, d.count = true, d.count + 1
      state.take(ev.id, ev.time)
      wait.setTimer(w, ev.time + d.action.within)
      return "drop"
    end},
  },
  release = {
    {name = "last", fn = function(w, ev)
      local d = w.data
      d.down = false
      state.release(ev.id)
      if d.count >= d.action.max then return "taps" end
    end},
    {name = "counted", fn = function(w, ev)
      wait.setTimer(w, ev.time + w.data.action.within)
      return "drop"
    end},
  },
  timer = {
    {name = "window", fn = function(w) return w.data.down and "hold" or "taps" end},
  },
  otherPress = {
    {name = "interrupt", fn = function(w)
      local d = w.data
      if d.down and d.action.hold[d.count] ~= nil then return "hold" end
      return "taps"
    end},
  },
  otherRelease = {
    {name = "before", fn = function() return "wait" end},
  },
}
taps.rules = byMoment

-- The count's action, held while the key is down; with none for the count,
-- the key itself, tapped that many times.
function byMoment.settle(w, outcome, ev, moment)
  local d, id = w.data, w.ev.id
  if moment == "release" then w.queue[#w.queue] = nil end  -- its release goes with the action
  local action = d.action.counts[d.count]
  if outcome == "hold" then action = d.action.hold[d.count] end
  local key = {id = id, sc = id, vk = w.ev.vk, name = w.ev.name, time = ev and ev.time or w.ev.time}
  if action == nil then
    for _ = 1, d.down and d.count - 1 or d.count do send.tap(id) end
    if not d.down then return end
    action = true
  end
  state.restore()
  if d.down then
    state.setEntry(id, perform(action, key))
  else
    finish(perform(action, key))
  end
end

wait.kind("taps", byMoment)

-- The count of a key that passes: {id, action, count, down, pressed, released}.
local counting

-- A fresh press of any key: another key ends the count.
function taps.notePress(ev)
  if counting and counting.id ~= ev.id then counting = nil end
end

-- The press of a key whose action is counted taps.
function taps.press(ev, action)
  if not action.pass then
    state.take(ev.id, ev.time)
    local w = wait.begin("taps", ev, {action = action, count = 1, down = true})
    wait.setTimer(w, ev.time + action.within)
    return
  end
  actions.start(true, ev)
  local c = counting
  if c and c.id == ev.id and not c.down and (ev.time - c.released) % MOD < action.within then
    c.count = c.count + 1
  else
    c = {id = ev.id, action = action, count = 1}
    counting = c
  end
  c.down, c.pressed = true, ev.time
end

-- A release, its key's output already undone: the count of a key that
-- passes goes on, and its action is done.
function taps.noteRelease(ev)
  local c = counting
  if not c or c.id ~= ev.id or not c.down then return end
  c.down, c.released = false, ev.time
  if (ev.time - c.pressed) % MOD >= c.action.within then
    counting = nil
    return
  end
  local action = c.action.counts[c.count]
  if action ~= nil then finish(perform(action, ev)) end
  if c.count >= c.action.max then counting = nil end
end

return taps
