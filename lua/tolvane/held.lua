-- The held-key table: the keys held on the keyboard, what each press was
-- sent as, and the outputs that held keys hold down (counted, so that two
-- keys sent as one modifier release it only when both are up).

local names = require("tolvane.names")
local send = require("tolvane.send")

local members = names.members
local sentDown, down, up = send.sentDown, send.down, send.up

local state = {}

local physical = {}   -- id -> time of the press: the keys held on the keyboard
local owners = {}     -- output id -> how many held keys hold it
local suspended = {}  -- ordered list of output ids released for tv.without
local held = {}       -- physical id -> entry: what its press was sent as
state.physical, state.owners, state.suspended, state.held = physical, owners, suspended, held

---Whether a key is held on the keyboard; a group name ("ctrl") means either key.
function state.isDown(key)
  for _, id in ipairs(members(key, 3)) do
    if physical[id] then return true end
  end
  return false
end

---Whether some held key was sent as this key (as a modifier, say), even
---while tv.without keeps it released for the application.
function state.isHeld(key)
  for _, id in ipairs(members(key, 3)) do
    if (owners[id] or 0) > 0 then return true end
  end
  return false
end

function state.isSuspended(id)
  for _, s in ipairs(suspended) do
    if s == id then return true end
  end
  return false
end
local isSuspended = state.isSuspended

function state.hold(id)
  owners[id] = (owners[id] or 0) + 1
  if owners[id] == 1 or not sentDown[id] and not isSuspended(id) then down(id) end
end

function state.unhold(id)
  owners[id] = (owners[id] or 1) - 1
  if owners[id] > 0 then return end
  owners[id] = nil
  for i, s in ipairs(suspended) do
    if s == id then return table.remove(suspended, i) end
  end
  if sentDown[id] then up(id) end
end

-- Presses again what tv.without released, for the keys still held.
function state.restore()
  while #suspended > 0 do
    local id = table.remove(suspended, 1)
    if (owners[id] or 0) > 0 and not sentDown[id] then down(id) end
  end
end

return state
