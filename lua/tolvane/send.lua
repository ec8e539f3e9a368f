-- Sending keys, and what the application has been sent as held; the mask
-- key that keeps a lone Alt or Win from opening a menu.

local names = require("tolvane.names")
local typed = require("tolvane.typed")

local lookup, members = names.lookup, names.members

local send = {}

local sentDown = {}  -- id -> true: sent as pressed and not yet released
local masked = {}    -- id -> true: a lone release of it is preceded by the mask key
local lone = {}      -- id -> true: a masked key sent down, no key pressed since
send.sentDown = sentDown
send.MASK = 0xE8     -- an unassigned virtual key

-- The captured event being handled: a mouse button sent for it lands at its
-- place, a wheel's turn turns by as much as it did (nil: a key's event, or
-- none; a button then lands where the pointer is, a turn is one notch).
local handling

function send.handling(ev)
  local before = handling
  handling = ev
  return before
end

-- The wheel's directions: {delta's sign, horizontal}.
local wheels = {[0x20001] = {1, false}, [0x20002] = {-1, false}, [0x20003] = {-1, true}, [0x20004] = {1, true}}
send.wheels = wheels

-- A turn of the wheel at the press of its direction; its release sends nothing.
local function turn(id, up)
  if up then return end
  local delta = handling and handling.delta
  delta = delta and math.abs(delta) or 120
  tolv_sendMouseWheel(wheels[id][1] * delta, wheels[id][2])
end

-- A key is its scan code, or 0x10000 + its virtual key when it came without
-- one (a mouse button among them); a wheel's direction turns the wheel.
function send.sendKey(id, up)
  if wheels[id] then return turn(id, up) end
  if id < 0x10000 then return tolv_sendScanCode(id, up) end
  local x, y = handling and handling.x, handling and handling.y
  if x and id <= 0x10006 then tolv_sendVkCode(id - 0x10000, up, x, y) else tolv_sendVkCode(id - 0x10000, up) end
end
local sendKey = send.sendKey

-- Anything sent makes the masked keys down no longer alone.
function send.anyPress()
  for id in pairs(lone) do lone[id] = nil end
end
local anyPress = send.anyPress

---Sends the mask key, a press and a release of an unassigned virtual key:
---the system then takes a held Alt or Win key as used with another key.
function send.sendMask()
  anyPress()
  tolv_sendVkCode(send.MASK, false)
  tolv_sendVkCode(send.MASK, true)
end

-- The Alt and Win keys, by scan code: a lone release of one opens a menu.
local altWin = {[0x38] = true, [0xE038] = true, [0xE05B] = true, [0xE05C] = true}
local usedWith = {}  -- id -> true: an Alt or Win key sent down, and a key pressed on the keyboard since

-- A press sent again of an Alt or Win key already down is a repeat, and a
-- wheel's turn is no key: both leave the Alt and Win keys down alone, and
-- the system opens a menu at their lone release all the same.
function send.down(id)
  local again, wasLone = sentDown[id], lone[id]
  if not (again and altWin[id] or wheels[id]) then anyPress() end
  if (masked[id] or altWin[id]) and (not again or wasLone) then lone[id] = true end  -- a repeat keeps it alone
  if not again then usedWith[id] = nil end
  typed.sent(id, sentDown)
  sentDown[id] = true
  sendKey(id, false)
end
local down = send.down

-- A key pressed while Alt or Win is down is pressed with it, even when the
-- script sends nothing for it (an IME request, say): the mask key tells
-- the system so, and no menu opens.
function send.up(id)
  if lone[id] and (masked[id] or usedWith[id]) then send.sendMask() end
  lone[id], usedWith[id] = nil, nil
  sentDown[id] = nil
  sendKey(id, true)
end
local up = send.up

-- A fresh press on the keyboard: the Alt and Win keys sent down are used with it.
function send.pressedWithAltWin()
  for id in pairs(sentDown) do
    if altWin[id] then usedWith[id] = true end
  end
end

---Makes a release of these keys that follows their press with no other key
---between send the mask key first, so that a lone Alt opens no menu bar and
---a lone Win key no Start menu: tv.maskLone("lalt", "ralt").
function send.maskLone(...)
  for _, key in ipairs({...}) do
    for _, id in ipairs(members(key, 3)) do masked[id] = true end
  end
end

---Sends a press of a key, by its scan code.
function send.press(key) down(lookup(key, 3).sc) end

---Sends a release of a key, by its scan code.
function send.release(key) up(lookup(key, 3).sc) end

---Presses the keys in order and releases them in reverse: tv.tap("lctrl", "c").
function send.tap(...)
  local ids = {}
  for i, key in ipairs({...}) do ids[i] = lookup(key, 3).sc end
  for i = 1, #ids do down(ids[i]) end
  for i = #ids, 1, -1 do up(ids[i]) end
end

---Whether the application has been sent a press of the key and no release.
function send.isSent(key)
  for _, id in ipairs(members(key, 3)) do
    if sentDown[id] then return true end
  end
  return false
end

return send
