-- The held-key state, written here only: the keys held on the keyboard as
-- captured, the keys as the rules have taken them and what each press was
-- sent as, and the outputs that held keys hold down (counted, so that two
-- keys sent as one modifier release it only when both are up). Every other
-- module reads the tables and writes through the functions.

local names = require("tolvane.names")
local send = require("tolvane.send")

local members = names.members
local sentDown, down, up = send.sentDown, send.down, send.up

local state = {}

local physical = {}   -- id -> time of the press: the keys held on the keyboard
local owners = {}     -- output id -> how many held keys hold it
local suspended = {}  -- ordered list of output ids released for tv.without
local held = {}       -- physical id -> entry: what its press was sent as
local keyboard = {}   -- id -> true: down on the keyboard as of the last captured event
state.physical, state.owners, state.suspended, state.held = physical, owners, suspended, held

local later  -- function(id): the next event of the key still to be handled, or nil (tolvane.wait)

function state.setLater(fn) later = fn end

-- A captured event, before any hook or rule: the keyboard as of it.
-- ev.wasDown keeps whether the key was down before it, for tv.isDown while
-- the events before it are replayed.
function state.capture(ev)
  ev.wasDown = keyboard[ev.id] or false
  keyboard[ev.id] = not ev.up or nil
end

-- A press the rules have taken: the key is down, and its entry says what
-- its press was sent as (nil: not yet decided).
function state.press(id, time, entry)
  physical[id] = time
  held[id] = entry
end

-- What a held key's press was sent as, once decided.
function state.setEntry(id, entry) held[id] = entry end

-- A press taken whole (by a chord, a leader or a hook): down, sending
-- nothing at its repeats and release.
function state.take(id, time) state.press(id, time, {}) end

-- The release of a key as the rules take it: its entry, now forgotten.
function state.release(id)
  local entry = held[id]
  physical[id], held[id] = nil, nil
  return entry
end

-- A key up for the rules before its release is handled (a dual-role key
-- released while it waits).
function state.up(id) physical[id] = nil end

-- The modifier keys, by scan code: Shift, Ctrl, Alt and Win, left and right.
local modifiers = {}
for _, sc in ipairs({0x2A, 0x36, 0x1D, 0xE01D, 0x38, 0xE038, 0xE05B, 0xE05C}) do modifiers[sc] = true end
state.modifiers = modifiers

-- Whether a modifier is down, on the keyboard or as the application sees it.
function state.modifierDown()
  for id in pairs(modifiers) do
    if physical[id] or sentDown[id] then return true end
  end
  return false
end

---Whether a key is held on the keyboard as of the event being handled,
---that event included, whether it comes now or is replayed after a
---dual-role key's decision; a group name ("ctrl") means either key.
function state.isDown(key)
  for _, id in ipairs(members(key, 3)) do
    local next = later and later(id)
    if next then
      if next.wasDown then return true end
    elseif keyboard[id] then
      return true
    end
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

-- An output that tv.without released for the application, though held keys hold it.
function state.suspend(id)
  up(id)
  suspended[#suspended + 1] = id
end

-- Presses again what tv.without released, for the keys still held.
function state.restore()
  while #suspended > 0 do
    local id = table.remove(suspended, 1)
    if (owners[id] or 0) > 0 and not sentDown[id] then down(id) end
  end
end

return state
