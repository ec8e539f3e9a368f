-- tolvane: a helper library for main.lua, in plain Lua 5.1.
--
--   local tv = require("tolvane")
--   tv.remap{capslock = "lctrl"}
--   tv.run()
--
-- It reads the captured keys, keeps a table of what each held key was sent
-- as, and calls main's work for you: tv.run() defines the global main, which
-- sleeps in tolv_waitInput until a key comes or the next deadline (a
-- dual-role key's timeout, a chord's window, a tv.after timer) falls due;
-- a main of the script's own keeps the timers with tv.tick and tv.handle.
-- docs/tolvane-lib.d.lua and the guide describe every function. The work is
-- done by the modules of tolvane/, one concern each; this one puts their
-- functions together and runs the loop.

local names = require("tolvane.names")
local send = require("tolvane.send")
local text = require("tolvane.text")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local rules = require("tolvane.rules")
local apps = require("tolvane.apps")
local dual = require("tolvane.dual")
local decide = require("tolvane.decide")
local wait = require("tolvane.wait")
local oneshot = require("tolvane.oneshot")
local expand = require("tolvane.expand")
local leader = require("tolvane.leader")
local hook = require("tolvane.hook")
local capsword = require("tolvane.capsword")
local autoshift = require("tolvane.autoshift")
local combo = require("tolvane.combo")
local taps = require("tolvane.taps")
local mouse = require("tolvane.mouse")

local M = {}

---Chooses the keyboard layout of the key names: "jp" (Japanese 106/109, the
---default) or "us" (US 101/104). Returns the layout in use.
function M.layout(name)
  if name ~= nil then
    names.setLayout(name, 3)
    M.keys = names.keys
  end
  return names.current()
end
M.layout("jp")

M.sc, M.vk, M.name = names.sc, names.vk, names.name
M.keysNamed = names.named

M.MASK = send.MASK
M.sendMask, M.maskLone = send.sendMask, send.maskLone
M.press, M.release, M.tap, M.isSent = send.press, send.release, send.tap, send.isSent
M.type = text.type

M.after, M.now = clock.after, clock.now

M.held = state.held
M.isDown, M.isHeld = state.isDown, state.isHeld

M.without, M.stroke, M.oneShot = actions.without, actions.stroke, oneshot.new
M.expand, M.leader, M.hook = expand.add, leader.new, hook.add
M.layer, M.remap, M.when, M.off = rules.layer, rules.remap, rules.when, rules.off
M.condition, M.unless = rules.condition, rules.unless
M.foregroundApp, M.app = apps.foregroundApp, apps.app
M.appsNamed = apps.appsNamed

M.dual, M.hands = dual.define, dual.hands
M.onTap, M.chord = decide.onTap, decide.chord
M.capsWord, M.isCapsWord = capsword.new, capsword.isOn
M.combo, M.taps = combo.new, taps.new
M.mouseMove = mouse.move

-- One event through the hooks and the rules.
local function take(ev)
  state.capture(ev)
  if hook.take(ev) then return end
  decide.take(ev)
end

---Auto shift: letters and digits (or options.keys) held options.threshold
---ms (default 200) type their shifted form, once; tapped, themselves.
---Returns the action, for other rules: tv.layer{f = tv.autoShift{keys = {}}}.
function M.autoShift(options)
  local action, ids = autoshift.new(options)
  for _, id in ipairs(ids) do rules.setBase(id, action) end
  return action
end
M.thumbShift = require("tolvane.thumbshift").start

-- The host is told which captured events the library still holds back,
-- after each event and each firing of the timers: a reload hands those to
-- the next script, raw, a click with its place and a wheel's turn with its
-- delta. A turn is one captured event, told by its press alone. Nothing is
-- told while the list stays the same.
local told = {}
local function tellHeldBack()
  local events = {}
  for _, ev in ipairs(wait.heldBack()) do
    if not (ev.delta and ev.up) then events[#events + 1] = ev end
  end
  local same = #events == #told
  for i = 1, same and #events or 0 do same = same and events[i] == told[i] end
  if same then return end
  local values = {}
  for i, ev in ipairs(events) do
    local j = (i - 1) * 8
    values[j + 1], values[j + 2], values[j + 3], values[j + 4] = ev.vk, ev.sc, ev.up, ev.time
    if ev.mouse then
      values[j + 5], values[j + 6], values[j + 7], values[j + 8] = ev.mouse, ev.x, ev.y, ev.delta
    end
  end
  tolv_heldBack(unpack(values, 1, #events * 8))
  told = events
end

local function handle(vk, sc, keyUp, time, character, kind, x, y, delta)
  clock.fireTimers(time)
  if character then return tolv_sendUnicodeCharacter(character, keyUp) end
  if kind == "wheel" or kind == "hwheel" then
    local id = mouse.wheelId(kind, delta)
    local name = M.name(id)
    take({id = id, sc = id, vk = 0, up = false, time = time, name = name, x = x, y = y, delta = delta,
          mouse = kind})
    return take({id = id, sc = id, vk = 0, up = true, time = time, name = name, x = x, y = y, delta = delta,
                 mouse = kind})
  end
  local id = sc ~= 0 and sc or 0x10000 + vk
  take({id = id, sc = sc, vk = vk, up = keyUp, time = time, name = M.name(sc, vk) or M.name(sc) or M.name(id),
        x = x, y = y, mouse = kind})
end

---Hands one captured key event to the library, as main does for each:
---vkCode, scanCode, keyUp, time and character as tolv_inputArray_at gives
---them, then a mouse event's kind, x, y and delta as tolv_inputArray_mouse
---gives them. The timers due by its time fire first. A character that
---another program typed goes on as that character: it meets no hook and no
---rule, and decides no dual-role key. A turn of the wheel is a press and a
---release of its direction (wheelup, wheeldown, wheelleft, wheelright),
---ev.delta its turn; a mouse event's ev.mouse is its kind, ev.x and ev.y
---its place.
function M.handle(vk, sc, keyUp, time, character, kind, x, y, delta)
  handle(vk, sc, keyUp, time, character, kind, x, y, delta)
  tellHeldBack()
end

---Fires the timers that are due (a dual-role key's timeout, a chord's
---window, tv.after) and returns how many milliseconds to wait for the next
---deadline, nil when there is none: tolv_waitInput(tv.tick()).
function M.tick()
  local now = tolv_getTime()
  clock.fireTimers(now)
  tellHeldBack()
  return clock.untilNextTimer(now)
end

---One call of main: waits for a key or the next deadline, then handles
---every waiting event and every timer due.
function M.main()
  tolv_waitInput(M.tick())
  while tolv_inputArray_size() > 0 do
    local vk, sc, keyUp, time, character = tolv_inputArray_at(0)
    local kind, x, y, delta
    if sc == 0 and vk <= 6 then kind, x, y, delta = tolv_inputArray_mouse(0) end
    tolv_inputArray_erase(0)
    M.handle(vk, sc, keyUp, time, character, kind, x, y, delta)
  end
  M.tick()
end

---Defines the global main as tv.main. rule, when given, is called for each
---fresh press that no chord or other rule took: rule(ev) returns an
---action, or nil for the key itself. ev has id, sc, vk, up, time, name and
---isRepeat.
function M.run(rule)
  rules.setFallback(rule)
  main = M.main
end

return M
