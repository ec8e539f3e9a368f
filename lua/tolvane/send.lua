-- Sending keys, and what the application has been sent as held; the mask
-- key that keeps a lone Alt or Win from opening a menu.

local names = require("tolvane.names")

local lookup, members = names.lookup, names.members

local send = {}

local sentDown = {}  -- id -> true: sent as pressed and not yet released
local masked = {}    -- id -> true: a lone release of it is preceded by the mask key
local lone = {}      -- id -> true: a masked key sent down, no key pressed since
send.sentDown = sentDown
send.MASK = 0xE8     -- an unassigned virtual key

-- A key is its scan code, or 0x10000 + its virtual key when it came without one.
function send.sendKey(id, up)
  if id >= 0x10000 then tolv_sendVkCode(id - 0x10000, up) else tolv_sendScanCode(id, up) end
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

function send.down(id)
  local again, wasLone = sentDown[id], lone[id]
  anyPress()
  if masked[id] and (not again or wasLone) then lone[id] = true end  -- a repeat keeps it alone
  sentDown[id] = true
  sendKey(id, false)
end
local down = send.down

function send.up(id)
  if lone[id] then send.sendMask() end
  sentDown[id] = nil
  sendKey(id, true)
end
local up = send.up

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
