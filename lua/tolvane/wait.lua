-- The waiting engine: a key whose meaning the next events decide (a
-- dual-role key, the first key of a chord) waits, and every captured event
-- after it is held back until it is decided. It alone owns what is held
-- back: one waiting key, its queue, its timer, and the replay.
--
--   wait.kind(name, def)       a kind of waiting key. def has one list of
--                               rules per moment, in the order they are asked:
--     press         its own press, at wait.begin (ev: the press)
--     otherPress    another key's press, a repeat among them
--     otherRelease  another key's release
--     release       its own release
--     repeat        its own repeat; undecided, the repeat is dropped,
--                   decided, it is replayed after the output
--     timer         the timer of wait.setTimer (ev: {time = due})
--   A rule is {name = "quickTap", fn = function(w, ev) ... end}: the first
--   that returns an outcome decides. Two answers decide nothing and stop the
--   list: "wait" (the event stays held back) and "drop" (the event is
--   dropped). Every event but the key's own press is in w.queue when the
--   rules hear it. def.settle(w, outcome, ev, moment) does the kind's
--   output; it may take from w.queue the events that its output used (a
--   tap's own release, a chord's keys).
--   def.observe(w, ev, moment), when given, runs after the rules of an
--   event that decided nothing: what the kind keeps of the events inside.
--   wait.begin(name, ev, data) -> w   ev's key waits (w.ev, w.data, w.kind),
--                               unless a press rule decides at once
--   wait.setTimer(w, due)       the timer, at a reading of the clock
--   wait.decide(w, outcome, rule, moment, ev)
--                               settles it, records the decision (tolvane.trace),
--                               then replays the events held back, in order,
--                               with their own times, through every rule
--   wait.takeWhole(w, ev)       a press held back that the decision took
--                               whole: it stays in its place, and at its
--                               turn it is down for the rules, sending
--                               nothing (a release of its key before it
--                               finds that key's entry first); false when
--                               ev is not held back
--   wait.take(ev)               an event while a key waits: held back or
--                               deciding; false when no key waits
--   wait.active()               the waiting key, or nil
--   wait.setPipeline(fn)        what handles a replayed event once no key
--                               waits (tolvane.decide's ordinary path)
--   wait.around(fn)             adds what every decision's output is done
--                               within: fn(w, outcome, settle) calls settle()
--                               once (caps word's Shift, a one-shot modifier)
--   wait.heldBack()             the captured events still held back, in the
--                               order they came, the waiting key's own press first
--
-- Events keep their tables from capture to replay, so that a rule, a hook
-- or an action sees the same ev whenever it is handled.

local clock = require("tolvane.clock")
local state = require("tolvane.held")
local trace = require("tolvane.trace")

local wait = {}

local kinds = {}    -- name -> its definition: rules by moment, settle, observe
local active        -- the waiting key: {kind, def, ev, data, queue, timer}
local frames = {}   -- the replays under way, innermost last: {list, next}
local pipeline      -- an event through every rule, as if it had just come
local arounds = {}  -- functions(w, outcome, settle): what a decision's output is done within

local moments = {"press", "otherPress", "otherRelease", "release", "repeat", "timer"}

function wait.kind(name, def)
  for _, moment in ipairs(moments) do def[moment] = def[moment] or {} end
  kinds[name] = def
end

-- What handles a replayed event once no key waits (tolvane.decide).
function wait.setPipeline(fn) pipeline = fn end

-- The first added is the outermost.
function wait.around(fn) arounds[#arounds + 1] = fn end

local function settleWithin(i, w, outcome, settle)
  local fn = arounds[i]
  if not fn then return settle() end
  fn(w, outcome, function() settleWithin(i + 1, w, outcome, settle) end)
end

function wait.active() return active end

local function ask(w, moment, ev)
  for _, rule in ipairs(w.def[moment]) do
    local outcome = rule.fn(w, ev)
    if outcome ~= nil then return outcome, rule.name end
  end
end

-- The replay of a decided key's events: each through every rule, the timers
-- due by its time first. A replay can begin another wait, which then holds
-- the rest back in its turn.
local function replay(list)
  local frame = {list = list, next = 1}
  frames[#frames + 1] = frame
  while frame.next <= #list do
    local ev = list[frame.next]
    frame.next = frame.next + 1
    clock.fireTimers(ev.time)
    if not ev.takenWhole then
      if not wait.take(ev) then pipeline(ev) end
    elseif active then
      active.queue[#active.queue + 1] = ev  -- still in its place, behind the key that waits now
    else
      ev.takenWhole = nil
      state.take(ev.id, ev.time)
    end
  end
  frames[#frames] = nil
end

function wait.takeWhole(w, ev)
  for _, e in ipairs(w.queue) do
    if e == ev then
      ev.takenWhole = true
      return true
    end
  end
  return false
end

function wait.decide(w, outcome, rule, moment, ev)
  if active ~= w then return end
  active = nil
  if w.timer then w.timer.cancel() end
  trace.decision(w.ev.name or w.ev.id, outcome, rule, moment, ev and ev.time or w.ev.time)
  settleWithin(1, w, outcome, function() w.def.settle(w, outcome, ev, moment) end)
  replay(w.queue)
end

function wait.begin(name, ev, data)
  local def = kinds[name]
  local w = {kind = name, def = def, ev = ev, data = data or {}, queue = {}}
  active = w
  local outcome, rule = ask(w, "press", ev)
  if outcome == "wait" or outcome == "drop" then outcome = nil end
  if outcome then wait.decide(w, outcome, rule, "press", ev) end
  return w
end

function wait.setTimer(w, due)
  if w.timer then w.timer.cancel() end
  w.timer = clock.at(due, function(time)
    if active ~= w then return end
    local ev = {time = time}
    local outcome, rule = ask(w, "timer", ev)
    if outcome and outcome ~= "wait" and outcome ~= "drop" then wait.decide(w, outcome, rule, "timer", ev) end
  end)
end

-- The moment of an event for the waiting key.
local function momentOf(w, ev)
  if ev.id == w.ev.id then return ev.up and "release" or "repeat" end
  return ev.up and "otherRelease" or "otherPress"
end

function wait.take(ev)
  local w = active
  if not w then return false end
  local moment = momentOf(w, ev)
  local queue = w.queue
  queue[#queue + 1] = ev
  local outcome, rule = ask(w, moment, ev)
  if outcome == nil and moment == "repeat" then outcome = "drop" end
  if outcome == "drop" then
    queue[#queue] = nil
  elseif outcome == nil or outcome == "wait" then
    if w.def.observe then w.def.observe(w, ev, moment) end
  else
    wait.decide(w, outcome, rule, moment, ev)
  end
  return true
end

-- The events not yet handled, in order: the waiting key's and the rest of
-- every replay under way.
function wait.heldBack()
  local list = {}
  if active then
    list[1] = active.ev
    for _, ev in ipairs(active.queue) do list[#list + 1] = ev end
  end
  for i = #frames, 1, -1 do
    local frame = frames[i]
    for j = frame.next, #frame.list do list[#list + 1] = frame.list[j] end
  end
  return list
end

-- The first event of a key that is still to be handled after the one being
-- handled now: the keyboard as of that event is read back from it.
state.setLater(function(id)
  for i = #frames, 1, -1 do
    local frame = frames[i]
    for j = frame.next, #frame.list do
      if frame.list[j].id == id then return frame.list[j] end
    end
  end
end)

return wait
