-- Auto shift, a kind of waiting key (tolvane.wait): a key held for a
-- threshold types its shifted form, once, at the threshold; tapped, it
-- types itself. Its rules, by moment:
--   timer          threshold  held that long: Shift and the key, tapped
--   release        release    released before: the key, tapped
--   other press    roll       another key pressed first: the key, tapped;
--                             the other key follows
--   other release  before     a key held from before released: nothing
-- Its own repeats are dropped, whichever it became: it never repeats.

local names = require("tolvane.names")
local send = require("tolvane.send")
local state = require("tolvane.held")
local wait = require("tolvane.wait")

local autoshift = {}

local AutoShift = {}

function autoshift.isAction(action) return getmetatable(action) == AutoShift end

local rulesByMoment = {
  timer = {{name = "threshold", fn = function() return "shifted" end}},
  release = {{name = "release", fn = function() return "tap" end}},
  otherPress = {{name = "roll", fn = function() return "tap" end}},
  otherRelease = {{name = "before", fn = function() return "wait" end}},
}

-- The key typed, its press and release; with Shift when shifted. Its own
-- release, when it decided, goes with the tap; otherwise the key stays
-- taken until its release, which then sends nothing.
function rulesByMoment.settle(w, outcome, ev, moment)
  local id = w.ev.id
  state.restore()
  if outcome == "shifted" and not send.sentDown[0x2A] and not send.sentDown[0x36] then
    send.tap("lshift", id)
  else
    send.tap(id)
  end
  if moment == "release" then
    w.queue[#w.queue] = nil
    state.release(id)
  end
end

wait.kind("autoShift", rulesByMoment)

-- Auto shift: the keys (a list; letters and digits when none is given)
-- type their shifted form when held options.threshold ms (default 200),
-- once, and themselves when tapped; neither repeats: the action and the
-- keys' scan codes; errors are the caller's caller's (tv.autoShift's).
function autoshift.new(options)
  options = options or {}
  if type(options) ~= "table" then error("auto shift's options are a table", 3) end
  for name in pairs(options) do
    if name ~= "threshold" and name ~= "keys" then
      error(("auto shift has no option %q"):format(tostring(name)), 3)
    end
  end
  local threshold = options.threshold or 200
  if type(threshold) ~= "number" or threshold <= 0 then
    error("auto shift's threshold is a number of milliseconds above 0", 3)
  end
  local keys = options.keys
  if keys == nil then
    keys = {}
    for c in ("abcdefghijklmnopqrstuvwxyz1234567890"):gmatch(".") do keys[#keys + 1] = c end
  elseif type(keys) ~= "table" then
    error("auto shift's keys are a list of keys", 3)
  end
  local action = setmetatable({threshold = threshold}, AutoShift)
  local ids = {}
  for i, key in ipairs(keys) do ids[i] = names.lookup(key, 4).sc end
  return action, ids
end

-- The press of a key whose action is auto shift: it waits.
function autoshift.press(ev, action)
  state.take(ev.id, ev.time)
  local w = wait.begin("autoShift", ev)
  wait.setTimer(w, ev.time + action.threshold)
end

return autoshift
