-- tolvane: a helper library for main.lua, in plain Lua 5.1.
--
--   local tv = require("tolvane")
--   tv.remap{capslock = "lctrl"}
--   tv.run()
--
-- It reads the captured keys, keeps a table of what each held key was sent
-- as, and calls main's work for you: tv.run() defines the global main, which
-- sleeps in tolv_waitInput until a key comes or the next deadline (a
-- dual-role key's timeout, a chord's window, a tv.after timer) falls due.
-- docs/tolvane-lib.d.lua and the guide describe every function.

local keyTables = require("tolvane.keys")

local M = {}

local MOD = 4294967296  -- the clock wraps to 0 after 2^32 ms
local HALF = 2147483648

---------------------------------------------------------------------------
-- Key names

local byName, byScan, byPair, layoutName = {}, {}, {}, nil

---Chooses the keyboard layout of the key names: "jp" (Japanese 106/109, the
---default) or "us" (US 101/104). Returns the layout in use.
function M.layout(name)
  if name ~= nil then
    local list = keyTables[name]
    if not list then error(("no keyboard layout is named %q: take \"jp\" or \"us\""):format(tostring(name)), 2) end
    byName, byScan, byPair, layoutName = {}, {}, {}, name
    local keys = {}
    for _, key in ipairs(list) do
      byName[key.name] = key
      byScan[key.sc] = byScan[key.sc] or key
      byPair[key.sc * 0x10000 + key.vk] = key
      keys[key.name] = {sc = key.sc, vk = key.vk}
    end
    M.keys = keys
  end
  return layoutName
end
M.layout("jp")

-- A key's record {name, sc, vk} from a name (any case), a group name (its
-- left key) or a scan code; an error names what is wrong, at the caller's
-- caller's line when level is 3.
local function lookup(key, level)
  local kind = type(key)
  if kind == "number" then
    return byScan[key] or {sc = key, vk = 0}
  elseif kind == "string" then
    local lower = key:lower()
    local found = byName[lower] or (keyTables.groups[lower] and byName[keyTables.groups[lower][1]])
    if found then return found end
    error(("no key is named %q in the %s layout"):format(key, layoutName), level)
  end
  error("a key is a name or a scan code, not a " .. kind, level)
end

-- The scan codes a name stands for: both keys of a group, else the one key.
local function members(key, level)
  if type(key) == "string" and keyTables.groups[key:lower()] then
    local list = {}
    for i, name in ipairs(keyTables.groups[key:lower()]) do list[i] = byName[name].sc end
    return list
  end
  return {lookup(key, level + 1).sc}
end

---The scan code of a key (0xE000 or-ed in for an extended key).
function M.sc(key) return lookup(key, 3).sc end

---The virtual key that the layout gives a key.
function M.vk(key) return lookup(key, 3).vk end

---The name of the key with a scan code (and a virtual key, to tell keys that
---share one apart: capslock and eisu), or nil.
function M.name(sc, vk)
  local key
  if vk then key = byPair[sc * 0x10000 + vk] else key = byScan[sc] end
  return key and key.name
end

---------------------------------------------------------------------------
-- Sending: what the application sees held

local sentDown = {}  -- id -> true: sent as pressed and not yet released
local masked = {}    -- id -> true: a lone release of it is preceded by the mask key
local lone = {}      -- id -> true: a masked key sent down, no key pressed since
M.MASK = 0xE8        -- an unassigned virtual key

-- A key is its scan code, or 0x10000 + its virtual key when it came without one.
local function sendKey(id, up)
  if id >= 0x10000 then tolv_sendVkCode(id - 0x10000, up) else tolv_sendScanCode(id, up) end
end

local function anyPress()
  for id in pairs(lone) do lone[id] = nil end
end

---Sends the mask key, a press and a release of an unassigned virtual key:
---the system then takes a held Alt or Win key as used with another key.
function M.sendMask()
  anyPress()
  tolv_sendVkCode(M.MASK, false)
  tolv_sendVkCode(M.MASK, true)
end

local function down(id)
  local again, wasLone = sentDown[id], lone[id]
  anyPress()
  if masked[id] and (not again or wasLone) then lone[id] = true end  -- a repeat keeps it alone
  sentDown[id] = true
  sendKey(id, false)
end

local function up(id)
  if lone[id] then M.sendMask() end
  sentDown[id] = nil
  sendKey(id, true)
end

---Makes a release of these keys that follows their press with no other key
---between send the mask key first, so that a lone Alt opens no menu bar and
---a lone Win key no Start menu: tv.maskLone("lalt", "ralt").
function M.maskLone(...)
  for _, key in ipairs({...}) do
    for _, id in ipairs(members(key, 3)) do masked[id] = true end
  end
end

---Sends a press of a key, by its scan code.
function M.press(key) down(lookup(key, 3).sc) end

---Sends a release of a key, by its scan code.
function M.release(key) up(lookup(key, 3).sc) end

---Presses the keys in order and releases them in reverse: tv.tap("lctrl", "c").
function M.tap(...)
  local ids = {}
  for i, key in ipairs({...}) do ids[i] = lookup(key, 3).sc end
  for i = 1, #ids do down(ids[i]) end
  for i = #ids, 1, -1 do up(ids[i]) end
end

---Whether the application has been sent a press of the key and no release.
function M.isSent(key)
  for _, id in ipairs(members(key, 3)) do
    if sentDown[id] then return true end
  end
  return false
end

local function unit(code)
  anyPress()
  tolv_sendUnicodeCharacter(code, false)
  tolv_sendUnicodeCharacter(code, true)
end

---Types a UTF-8 string, whatever the layout and the IME: each character as
---its UTF-16 code units, a press and a release each; a character beyond
---U+FFFF as a surrogate pair, the high unit first. "\n" is the Enter key and
---"\t" the Tab key; "\r" is left out; bytes that are no UTF-8 type U+FFFD.
function M.type(text)
  local i, n = 1, #text
  while i <= n do
    local c = text:byte(i)
    local code, length
    if c < 0x80 then code, length = c, 1
    elseif c >= 0xC2 and c <= 0xDF then code, length = c - 0xC0, 2
    elseif c >= 0xE0 and c <= 0xEF then code, length = c - 0xE0, 3
    elseif c >= 0xF0 and c <= 0xF4 then code, length = c - 0xF0, 4
    else code, length = nil, 1 end
    for j = 1, (code and length or 1) - 1 do
      local b = text:byte(i + j)
      if not b or b < 0x80 or b > 0xBF then code, length = nil, j break end
      code = code * 64 + b - 0x80
    end
    if code and (length == 3 and (code < 0x800 or (code >= 0xD800 and code <= 0xDFFF))
                 or length == 4 and (code < 0x10000 or code > 0x10FFFF)) then
      code = nil  -- an overlong form, a surrogate or beyond U+10FFFF
    end
    code = code or 0xFFFD
    if code == 0x0A then M.tap("enter")
    elseif code == 0x09 then M.tap("tab")
    elseif code == 0x0D then -- nothing
    elseif code >= 0x10000 then
      code = code - 0x10000
      unit(0xD800 + math.floor(code / 0x400))
      unit(0xDC00 + code % 0x400)
    else
      unit(code)
    end
    i = i + length
  end
end

---------------------------------------------------------------------------
-- Time and timers

local timers = {}  -- {due = reading, fn = function(due)}

-- Whether the reading now has reached due, modulo 2^32.
local function reached(now, due) return (now - due) % MOD < HALF end

---Calls fn(due) once ms milliseconds have passed; main's wait ends then.
---Returns the timer, which timer:cancel() takes back.
function M.after(ms, fn)
  local timer = {due = (tolv_getTime() + ms) % MOD, fn = fn}
  function timer.cancel() timer.cancelled = true end
  timers[#timers + 1] = timer
  return timer
end

local function at(due, fn)
  local timer = M.after(0, fn)
  timer.due = due % MOD
  return timer
end

-- Fires the timers due at the reading now, earliest first.
local function fireTimers(now)
  while true do
    local first, index
    for i, timer in ipairs(timers) do
      if timer.cancelled then
        table.remove(timers, i)
        return fireTimers(now)
      end
      if reached(now, timer.due) and (not first or (timer.due - first.due) % MOD >= HALF) then
        first, index = timer, i
      end
    end
    if not first then return end
    table.remove(timers, index)
    first.fn(first.due)
  end
end

-- Milliseconds until the next timer, or nil when there is none.
local function untilNextTimer(now)
  local wait
  for _, timer in ipairs(timers) do
    if not timer.cancelled then
      local left = (timer.due - now) % MOD
      if left >= HALF then left = 0 end
      if not wait or left < wait then wait = left end
    end
  end
  return wait
end

---The clock, in milliseconds (tolv_getTime).
function M.now() return tolv_getTime() end

---------------------------------------------------------------------------
-- The held-key table

local physical = {}   -- id -> time of the press: the keys held on the keyboard
local owners = {}     -- output id -> how many held keys hold it
local suspended = {}  -- ordered list of output ids released for tv.without
local held = {}       -- physical id -> entry: what its press was sent as
M.held = held

---Whether a key is held on the keyboard; a group name ("ctrl") means either key.
function M.isDown(key)
  for _, id in ipairs(members(key, 3)) do
    if physical[id] then return true end
  end
  return false
end

---Whether some held key was sent as this key (as a modifier, say), even
---while tv.without keeps it released for the application.
function M.isHeld(key)
  for _, id in ipairs(members(key, 3)) do
    if (owners[id] or 0) > 0 then return true end
  end
  return false
end

local function isSuspended(id)
  for _, s in ipairs(suspended) do
    if s == id then return true end
  end
  return false
end

local function hold(id)
  owners[id] = (owners[id] or 0) + 1
  if owners[id] == 1 or not sentDown[id] and not isSuspended(id) then down(id) end
end

local function unhold(id)
  owners[id] = (owners[id] or 1) - 1
  if owners[id] > 0 then return end
  owners[id] = nil
  for i, s in ipairs(suspended) do
    if s == id then return table.remove(suspended, i) end
  end
  if sentDown[id] then up(id) end
end

-- Presses again what tv.without released, for the keys still held.
local function restore()
  while #suspended > 0 do
    local id = table.remove(suspended, 1)
    if (owners[id] or 0) > 0 and not sentDown[id] then down(id) end
  end
end

---------------------------------------------------------------------------
-- Actions: what a press becomes
--   "name" or a scan code   that key, held while the key is held
--   {"lshift", "a"}         those keys, pressed in order, released in reverse
--   function(ev)            called at the press and at each repeat
--   false                   nothing; the release is dropped too
--   true                    the key itself
--   a layer                 the layer, on while the key is held
--   tv.without(...)         modifiers released first

local Layer = {}
Layer.__index = Layer
local Without = {}

local perform

local function isLayer(action) return getmetatable(action) == Layer end
local function isWithout(action) return getmetatable(action) == Without end

-- Checks an action when a rule is made, so that a wrong name fails at once.
local function checked(action, level)
  local kind = type(action)
  if kind == "string" or kind == "number" then
    lookup(action, level + 1)
  elseif kind == "table" and not isLayer(action) and not isWithout(action) then
    for _, key in ipairs(action) do lookup(key, level + 1) end
  elseif kind ~= "function" and kind ~= "boolean" and kind ~= "table" then
    error("an action is a key, a list of keys, a function, a layer, true or false, not a " .. kind, level)
  end
  return action
end

---An action that releases the modifiers first (a name such as "ctrl" or
---"ctrl+alt", or a list), as far as held keys were sent as them, so that the
---application sees the action without them. restore "release" presses them
---again at the key's release, "next" only before the next other key; the
---default is "release" for keys and "next" for a function.
function M.without(modifiers, action, restore)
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
  if restore == nil then restore = type(action) == "function" and "next" or "release" end
  return setmetatable({ids = ids, action = checked(action, 3), restore = restore}, Without)
end

-- Does an action for the press of a held key; returns its held entry.
function perform(action, ev)
  local kind = type(action)
  if action == false then return {} end
  if isWithout(action) then
    for _, id in ipairs(action.ids) do
      if sentDown[id] and (owners[id] or 0) > 0 and not isSuspended(id) then
        up(id)
        suspended[#suspended + 1] = id
      end
    end
    local entry = perform(action.action, ev, true)
    entry.restore = action.restore == "release"
    return entry
  end
  if isLayer(action) then
    action:on()
    return {layer = action}
  end
  if kind == "function" then
    action(ev)
    return {fn = action}
  end
  local list = kind == "table" and action or {action == true and ev.id or action}
  local entry = {outputs = {}}
  for i, key in ipairs(list) do
    local id = type(key) == "number" and key or lookup(key, 2).sc
    entry.outputs[i] = id
    hold(id)
  end
  return entry
end

-- Undoes a held entry at its key's release.
local function finish(entry)
  if entry.outputs then
    for i = #entry.outputs, 1, -1 do unhold(entry.outputs[i]) end
  end
  if entry.layer then entry.layer:off() end
  if entry.restore then restore() end
end

-- A press that is no repeat, of a key that tv.without did not bind, first
-- gets back the modifiers that tv.without released.
local function start(action, ev)
  if action ~= false and not isWithout(action) then restore() end
  held[ev.id] = perform(action, ev)
end

---------------------------------------------------------------------------
-- Rules and layers

local function ruleTable(rules, level)
  local byId = {}
  for key, action in pairs(rules) do
    byId[lookup(key, level + 1).sc] = checked(action, level + 1)
  end
  return byId
end

local active = {}       -- layers on, the last turned on first
local conditional = {}  -- tv.when layers, in the order made
local base = {}         -- tv.remap

---A layer: a table of rules, key name = action, that is off until it is
---turned on (layer:on(), or as a dual-role key's hold).
function M.layer(rules)
  return setmetatable({rules = ruleTable(rules, 3), count = 0}, Layer)
end

function Layer:on()
  self.count = self.count + 1
  if self.count == 1 then table.insert(active, 1, self) end
end

function Layer:off()
  if self.count == 0 then return end
  self.count = self.count - 1
  if self.count > 0 then return end
  for i, layer in ipairs(active) do
    if layer == self then return table.remove(active, i) end
  end
end

function Layer:isOn() return self.count > 0 end

---Rules that always apply, below the layers: tv.remap{capslock = "lctrl"}.
function M.remap(rules)
  for id, action in pairs(ruleTable(rules, 3)) do base[id] = action end
end

local foreground  -- the foreground application, looked up once per key

---The foreground window's program file name and window class, or nil.
function M.foregroundApp()
  if foreground == nil then
    foreground = false
    if tolv_getForegroundApp then
      local exe, class = tolv_getForegroundApp()
      if exe then foreground = {exe = exe, class = class} end
    end
  end
  if foreground then return foreground.exe, foreground.class end
  return nil
end

local function matches(value, wanted)
  if wanted == nil then return true end
  if value == nil then return false end
  if type(wanted) == "string" then wanted = {wanted} end
  for _, w in ipairs(wanted) do
    if value:lower() == w:lower() then return true end
  end
  return false
end

---A condition: the foreground window belongs to this program (its file
---name, "notepad.exe", or a list of names) and, when given, has this
---window class. Case does not count.
function M.app(exe, class)
  return function()
    local e, c = M.foregroundApp()
    return e ~= nil and matches(e, exe) and matches(c, class)
  end
end

-- A condition's test; an error is reported level levels up.
local function toCondition(condition, level)
  local kind = type(condition)
  if kind == "function" then return condition end
  if kind == "string" then
    local names = {}
    for part in condition:gmatch("[^+]+") do
      members(part, level + 1)
      names[#names + 1] = part
    end
    return function()
      for _, name in ipairs(names) do
        if not M.isHeld(name) then return false end
      end
      return true
    end
  end
  if kind == "table" then
    local tests = {}
    for i, c in ipairs(condition) do tests[i] = toCondition(c, level + 1) end
    return function(ev)
      for _, test in ipairs(tests) do
        if not test(ev) then return false end
      end
      return true
    end
  end
  error("a condition is a function, a modifier name or a list, not a " .. kind, level)
end

---A condition from a function, a name of held modifiers ("ctrl+alt": each
---held, see tv.isHeld), or a list of conditions that must all hold.
function M.condition(condition) return toCondition(condition, 3) end

---A condition that holds when the given one does not.
function M.unless(condition)
  local test = toCondition(condition, 3)
  return function(ev) return not test(ev) end
end

---Rules that apply while a condition holds, checked at each press:
---tv.when("ctrl", {h = tv.without("ctrl", "backspace")}).
function M.when(condition, rules)
  local layer = {test = toCondition(condition, 3), rules = ruleTable(rules, 3)}
  conditional[#conditional + 1] = layer
  return layer
end

local fallback  -- tv.run's rule: function(ev) returning an action, or nil

local function actionFor(ev)
  for _, layer in ipairs(active) do
    if layer.rules[ev.id] ~= nil then return layer.rules[ev.id] end
  end
  for _, layer in ipairs(conditional) do
    if layer.rules[ev.id] ~= nil and layer.test(ev) then return layer.rules[ev.id] end
  end
  if base[ev.id] ~= nil then return base[ev.id] end
  if fallback then
    local action = fallback(ev)
    if action ~= nil then return checked(action, 2) end
  end
  return true
end

---------------------------------------------------------------------------
-- Dual-role keys, taps and chords

local duals = {}    -- id -> {tap, hold, timeout, state = nil|"pending"|"hold", timer}
local tapped = {}   -- id -> {fn, within, alone, time}
local chords = {}   -- list of {ids = {id = true}, size, action, within}
local pending = {}  -- chord keys held back: list of events
local pendingTimer

---A key with two roles: tapped (released before timeout ms with no other
---key pressed meanwhile) it does tap; held past timeout, or while another
---key is pressed, it does hold until it is released. The other key then
---comes with hold even when this key is released first. Without a timeout a
---lone press is a tap however long it lasts. Its own repeats change nothing.
---tv.dual("space", {tap = "space", hold = "lshift", timeout = 200})
function M.dual(key, roles)
  local id = lookup(key, 3).sc
  if roles.timeout ~= nil and (type(roles.timeout) ~= "number" or roles.timeout <= 0) then
    error("a dual-role key's timeout is a number of milliseconds above 0", 2)
  end
  local tap, holding = roles.tap, roles.hold
  if tap == nil then tap = false end
  if holding == nil then holding = false end
  duals[id] = {tap = checked(tap, 3), hold = checked(holding, 3), timeout = roles.timeout}
end

---Calls fn after a key's release when it was tapped alone: no other key held
---at its press, none pressed before its release, released less than within
---ms (default: no limit) after its press. The key itself goes on as usual.
function M.onTap(key, fn, within)
  tapped[lookup(key, 3).sc] = {fn = fn, within = within}
end

---A chord: keys pressed together, the last less than within ms (default
---50) after the first, in any order, do action instead (a function, or keys
---to tap). A key that can begin a chord waits for the window to pass.
function M.chord(keys, action, within)
  if type(keys) ~= "table" or #keys < 2 then error("a chord takes a list of two keys or more", 2) end
  local ids = {}
  for _, key in ipairs(keys) do ids[lookup(key, 3).sc] = true end
  chords[#chords + 1] = {ids = ids, size = #keys, action = checked(action, 3), within = within or 50}
end

local dispatchPress

local function resolveHold(id, dual)
  if dual.timer then dual.timer.cancel() end
  dual.state, dual.timer = "hold", nil
  if dual.hold ~= false then restore() end
  held[id] = perform(dual.hold, {id = id, sc = id, time = tolv_getTime()})
end

-- A fresh press makes every undecided dual-role key a hold, and takes
-- every tap candidate's loneness.
local function otherPress(id)
  for other, dual in pairs(duals) do
    if other ~= id and dual.state == "pending" then resolveHold(other, dual) end
  end
  for other, tap in pairs(tapped) do
    if other ~= id then tap.alone = false end
  end
end

-- The chords that hold every key of a set of ids.
local function chordsWith(set, count)
  local found
  for _, chord in ipairs(chords) do
    local all = chord.size >= count
    for id in pairs(set) do all = all and chord.ids[id] end
    if all then
      found = found or {}
      found[#found + 1] = chord
    end
  end
  return found
end

-- The held-back presses go on as ordinary presses, in order.
local function flushPending()
  if pendingTimer then pendingTimer.cancel() end
  pendingTimer = nil
  local events = pending
  pending = {}
  for _, ev in ipairs(events) do dispatchPress(ev) end
end

local function shortest(list)
  local window
  for _, chord in ipairs(list) do window = math.min(window or chord.within, chord.within) end
  return window
end

-- A press that may belong to a chord: held back, or the chord done.
-- Returns true when the press is taken.
local function chordPress(ev)
  if #chords == 0 then return false end
  local set, count = {[ev.id] = true}, 1
  for _, p in ipairs(pending) do
    if not set[p.id] then set[p.id], count = true, count + 1 end
  end
  local candidates = chordsWith(set, count)
  if #pending > 0 and (not candidates or (ev.time - pending[1].time) % MOD > shortest(candidates)) then
    flushPending()
    return chordPress(ev)
  end
  if not candidates then return false end
  for _, chord in ipairs(candidates) do
    if chord.size == count and (#pending == 0 or (ev.time - pending[1].time) % MOD <= chord.within) then
      if pendingTimer then pendingTimer.cancel() end
      pendingTimer = nil
      otherPress(ev.id)
      restore()
      local events = pending
      events[#events + 1] = ev
      pending = {}
      for _, p in ipairs(events) do
        physical[p.id] = p.time
        held[p.id] = {}
      end
      if type(chord.action) == "function" then chord.action(ev)
      elseif chord.action ~= false then M.tap(unpack(type(chord.action) == "table" and chord.action or {chord.action})) end
      return true
    end
  end
  if #pending == 0 then
    pendingTimer = at(ev.time + shortest(candidates) + 1, flushPending)
  end
  pending[#pending + 1] = ev
  return true
end

function dispatchPress(ev)
  physical[ev.id] = ev.time
  otherPress(ev.id)
  local dual = duals[ev.id]
  if dual then
    dual.state = "pending"
    if dual.timeout then
      dual.timer = at(ev.time + dual.timeout, function() resolveHold(ev.id, dual) end)
    end
    return
  end
  local tap = tapped[ev.id]
  if tap then
    tap.alone, tap.time = true, ev.time
    for other in pairs(physical) do
      if other ~= ev.id then tap.alone = false end
    end
  end
  start(actionFor(ev), ev)
end

local function dispatchRepeat(ev)
  local entry = held[ev.id]
  if duals[ev.id] and duals[ev.id].state then return end
  if not entry then return end
  if entry.outputs and #entry.outputs > 0 then
    local id = entry.outputs[#entry.outputs]
    if not isSuspended(id) then down(id) end
  elseif entry.fn then
    entry.fn(ev)
  end
end

local function dispatchRelease(ev)
  for _, p in ipairs(pending) do
    if p.id == ev.id then
      flushPending()
      break
    end
  end
  physical[ev.id] = nil
  local dual = duals[ev.id]
  if dual and dual.state then
    local state = dual.state
    if dual.timer then dual.timer.cancel() end
    dual.state, dual.timer = nil, nil
    if state == "pending" then
      if dual.tap ~= false then restore() end
      finish(perform(dual.tap, ev))
    elseif held[ev.id] then
      finish(held[ev.id])
    end
    held[ev.id] = nil
    return
  end
  local entry = held[ev.id]
  held[ev.id] = nil
  if entry then finish(entry) else sendKey(ev.id, true) end
  local tap = tapped[ev.id]
  if tap and tap.alone and (not tap.within or (ev.time - tap.time) % MOD < tap.within) then tap.fn(ev) end
  if tap then tap.alone = false end
end

---------------------------------------------------------------------------
-- The event loop

---Handles one captured key event, as main does for each: vkCode, scanCode,
---keyUp, time and character as tolv_inputArray_at gives them. A character
---that another program typed goes on as that character: it meets no rule
---and decides no dual-role key.
function M.handle(vk, sc, keyUp, time, character)
  fireTimers(time)
  if character then return tolv_sendUnicodeCharacter(character, keyUp) end
  foreground = nil
  local id = sc ~= 0 and sc or 0x10000 + vk
  local ev = {id = id, sc = sc, vk = vk, up = keyUp, time = time, name = M.name(sc, vk) or M.name(sc)}
  if keyUp then return dispatchRelease(ev) end
  for _, p in ipairs(pending) do
    if p.id == id then return end  -- a held-back key's repeats are dropped
  end
  if physical[id] or held[id] then
    ev.isRepeat = true
    dispatchRepeat(ev)
  elseif not chordPress(ev) then
    dispatchPress(ev)
  end
end

---One call of main: waits for a key or the next deadline, then handles
---every waiting event and every timer due.
function M.main()
  fireTimers(tolv_getTime())
  tolv_waitInput(untilNextTimer(tolv_getTime()))
  while tolv_inputArray_size() > 0 do
    local vk, sc, keyUp, time, character = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    M.handle(vk, sc, keyUp, time, character)
  end
  fireTimers(tolv_getTime())
end

---Defines the global main as tv.main. rule, when given, is called for each
---fresh press that no dual-role key, chord or rule took: rule(ev) returns an
---action, or nil for the key itself. ev has id, sc, vk, up, time, name and
---isRepeat.
function M.run(rule)
  fallback = rule
  main = M.main
end

return M
