-- The trace of decisions: every waiting key decided (tolvane.wait) records
-- its key, its outcome, the rule that made it and the moment, kept in
-- memory only, the last trace.SIZE of them. The simulator, given --trace,
-- defines tolv_simTrace and prints each beside the output:
--   300 decided f: hold (rule timeout, moment timer)

local trace = {}

trace.SIZE = 64

local ring = {}   -- the last decisions, each {key, outcome, rule, moment, time}
local count = 0   -- how many have been recorded

local spoken = {otherPress = "other press", otherRelease = "other release"}

---Records one decision: key (a name or an id), outcome ("tap", "hold", ...),
---the rule's name, the moment (tolvane.wait's names) and the time.
function trace.decision(key, outcome, rule, moment, time)
  count = count + 1
  local slot = ring[(count - 1) % trace.SIZE + 1]
  if not slot then
    slot = {}
    ring[(count - 1) % trace.SIZE + 1] = slot
  end
  slot.key, slot.outcome, slot.rule, slot.moment, slot.time = key, outcome, rule, moment, time
  local sink = rawget(_G, "tolv_simTrace")
  if sink then sink(time, trace.text(slot)) end
end

-- One decision as the trace prints it.
function trace.text(d)
  local key = type(d.key) == "number" and ("0x%x"):format(d.key) or tostring(d.key)
  return ("decided %s: %s (rule %s, moment %s)"):format(key, d.outcome, d.rule or "?", spoken[d.moment] or d.moment)
end

---The decisions kept, the oldest first.
function trace.recent()
  local list = {}
  for i = math.max(1, count - trace.SIZE + 1), count do list[#list + 1] = ring[(i - 1) % trace.SIZE + 1] end
  return list
end

return trace
