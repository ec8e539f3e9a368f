-- Actions: what a press becomes, done at the press and undone at the release.
--   "name" or a scan code   that key, held while the key is held
--   {"lshift", "a"}         those keys, pressed in order, released in reverse
--   tv.stroke("lshift", "semicolon")  those keys tapped at the press, again at each repeat
--   function(ev)            called at the press only
--   false                   nothing; the release is dropped too
--   true                    the key itself
--   a layer                 the layer, on while the key is held
--   tv.without(...)         modifiers released first
--   tv.dual{...}            a dual-role key (tolvane.dual)
--   tv.oneShot(...)         a one-shot modifier (tolvane.oneshot)
--   tv.mouseMove(dx, dy)    the pointer moving while the key is held (tolvane.mouse)

local names = require("tolvane.names")
local send = require("tolvane.send")
local state = require("tolvane.held")
local layers = require("tolvane.layers")
local oneshot = require("tolvane.oneshot")
local mouse = require("tolvane.mouse")

local lookup, members = names.lookup, names.members
local sentDown, up = send.sentDown, send.up
local owners, isSuspended = state.owners, state.isSuspended
local isLayer = layers.isLayer

local actions = {}

local Without, Stroke = {}, {}

function actions.isWithout(action) return getmetatable(action) == Without end
local isWithout = actions.isWithout

-- Checks an action when a rule is made, so that a wrong name fails at once.
function actions.checked(action, level)
  local kind = type(action)
  if kind == "string" or kind == "number" then
    lookup(action, level + 1)
  elseif kind == "table" and getmetatable(action) == nil then
    for _, key in ipairs(action) do lookup(key, level + 1) end
  elseif kind ~= "function" and kind ~= "boolean" and kind ~= "table" then
    error("an action is a key, a list of keys, a function, a layer, true or false, not a " .. kind, level)
  end
  return action
end
local checked = actions.checked

---An action that releases the modifiers first (a name such as "ctrl" or
---"ctrl+alt", or a list), as far as held keys were sent as them, so that the
---application sees the action without them. restore "release" presses them
---again at the key's release, "next" only before the next other key; the
---default is "release" for keys and "next" for a function.
function actions.without(modifiers, action, restore)
  local ids = {}
  local list = type(modifiers) == "table" and modifiers or {}
  if type(modifiers) == "string" then
    for part in modifiers:gmatch("[^+]+") do list[#list + 1] = part end
  end
  for _, key in ipairs(list) do
    for _, id in ipairs(members(key, 3)) do ids[#ids + 1] = id end
  end
  if restore ~= nil and restore ~= "release" and restore ~= "next" then
    error("tv.without restores at \"release\" or \"next\", not " .. tostring(restore), 2)
  end
  if restore == nil then
    restore = (type(action) == "function" or getmetatable(action) == Stroke) and "next" or "release"
  end
  return setmetatable({ids = ids, action = checked(action, 3), restore = restore}, Without)
end

---An action that taps keys at the key's press, modifiers included, and
---again at each repeat: nothing is left held for the keys after it.
---tv.stroke("lshift", "semicolon") types ":" on the US layout.
function actions.stroke(...)
  local ids = {}
  for i, key in ipairs({...}) do ids[i] = lookup(key, 3).sc end
  if #ids == 0 then error("tv.stroke takes one key or more", 2) end
  return setmetatable({ids = ids}, Stroke)
end

-- Taps a stroke's keys; a key the application already has down stays down.
local function strike(stroke)
  local pressed = {}
  for i, id in ipairs(stroke.ids) do
    if not sentDown[id] then
      send.down(id)
      pressed[i] = true
    end
  end
  for i = #stroke.ids, 1, -1 do
    if pressed[i] then up(stroke.ids[i]) end
  end
end
actions.strike = strike

-- Does an action for the press of a held key; returns its held entry.
local function perform(action, ev)
  local kind = type(action)
  if action == false then return {} end
  if getmetatable(action) == Stroke then
    strike(action)
    return {stroke = action}
  end
  if oneshot.isOneShot(action) then return oneshot.press(action, ev) end
  if isWithout(action) then
    for _, id in ipairs(action.ids) do
      if sentDown[id] and (owners[id] or 0) > 0 and not isSuspended(id) then state.suspend(id) end
    end
    local entry = perform(action.action, ev, true)
    entry.restore = action.restore == "release"
    return entry
  end
  if isLayer(action) then
    action:on()
    return {layer = action}
  end
  if mouse.isMotion(action) then return {motion = mouse.start(action, ev)} end
  if kind == "function" then
    action(ev)
    return {fn = action}
  end
  local list = kind == "table" and action or {action == true and ev.id or action}
  local entry = {outputs = {}}
  for i, key in ipairs(list) do
    local id = type(key) == "number" and key or lookup(key, 2).sc
    entry.outputs[i] = id
    state.hold(id)
  end
  return entry
end
actions.perform = perform

-- Undoes a held entry at its key's release (ev, when given, is the release).
function actions.finish(entry, ev)
  if entry.outputs then
    for i = #entry.outputs, 1, -1 do state.unhold(entry.outputs[i]) end
  end
  if entry.withShot then state.unhold(entry.withShot) end
  if entry.shot then oneshot.release(entry.shot, ev) end
  if entry.layer then entry.layer:off() end
  if entry.motion then entry.motion.stop() end
  if entry.restore then state.restore() end
end

-- A press that is no repeat, of a key that tv.without did not bind, first
-- gets back the modifiers that tv.without released.
function actions.start(action, ev)
  if action ~= false and not isWithout(action) then state.restore() end
  state.setEntry(ev.id, perform(action, ev))
end

return actions
