-- Leader sequences: once a leader starts, keys typed with no modifier held
-- walk a tree of sequences; a whole sequence does its action. Any other
-- key, or a pause, cancels: the sequence so far is dropped, and that key
-- goes on as usual.

local names = require("tolvane.names")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local text = require("tolvane.text")

local leader = {}

local active  -- {node, timeout, timer}: a leader started, its keys so far

local function cancel()
  if active and active.timer then active.timer.cancel() end
  active = nil
end

local function waitFrom(time)
  local waiting = active
  if waiting.timer then waiting.timer.cancel() end
  waiting.timer = clock.at(time + waiting.timeout, function()
    if active == waiting then active = nil end
  end)
end

---A leader: a function that starts it, for tv.onTap or any action.
---sequences maps keys, by name and separated by spaces, to a function or a
---text to type: {["d t"] = function() tv.type(os.date("%Y-%m-%d")) end}.
---A pause of timeout ms (default 1000) between keys cancels it.
function leader.new(sequences, timeout)
  if type(sequences) ~= "table" then error("a leader takes a table of sequences", 2) end
  if timeout ~= nil and (type(timeout) ~= "number" or timeout <= 0) then
    error("a leader's timeout is a number of milliseconds above 0", 2)
  end
  local root = {}
  for sequence, action in pairs(sequences) do
    if type(sequence) ~= "string" then error("a leader's sequence is key names separated by spaces", 2) end
    if type(action) ~= "function" and type(action) ~= "string" then
      error("a leader's sequence does a function or types a string", 2)
    end
    local node = root
    for key in sequence:gmatch("%S+") do
      local id = names.lookup(key, 3).sc
      node[id] = node[id] or {}
      node = node[id]
    end
    if node == root then error("a leader's sequence names one key or more", 2) end
    node.action = action
  end
  timeout = timeout or 1000
  return function(ev)
    cancel()
    active = {node = root, timeout = timeout}
    waitFrom(ev and ev.time or tolv_getTime())
  end
end

-- A fresh press while a leader waits: true when the sequence takes it.
function leader.take(ev)
  if not active then return false end
  local node = not state.modifierDown() and active.node[ev.id]
  if not node then
    cancel()
    return false
  end
  if node.action then
    cancel()
    if type(node.action) == "string" then text.type(node.action) else node.action(ev) end
  else
    active.node = node
    waitFrom(ev.time)
  end
  return true
end

return leader
