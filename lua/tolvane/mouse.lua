-- The mouse: its buttons and the wheel's directions as keys of the rules
-- (lbutton ... xbutton2, wheelup ... wheelright, tolvane.keys), their
-- capture, asked for only when a script needs it, and mouse keys, actions
-- that move the pointer while their key is held.

local clock = require("tolvane.clock")

local mouse = {}

local buttonsOn, wheelOn = false, false

-- A mouse button's id is 0x10000 + its virtual key; the wheel's come after.
local buttons = {[0x10001] = true, [0x10002] = true, [0x10004] = true, [0x10005] = true, [0x10006] = true}
local wheels = {[0x20001] = true, [0x20002] = true, [0x20003] = true, [0x20004] = true}

function mouse.isButton(id) return buttons[id] == true end
function mouse.isWheel(id) return wheels[id] == true end

-- The buttons are captured from now on: a click can then decide a
-- dual-role key, end a typing streak, or meet its rule.
function mouse.captureButtons()
  if buttonsOn then return end
  buttonsOn = true
  tolv_captureMouse(true)
end

-- A rule's key: a button or a wheel's direction has its events captured.
function mouse.noteInput(id)
  if buttons[id] then mouse.captureButtons() end
  if wheels[id] and not wheelOn then
    wheelOn = true
    tolv_captureWheel(true)
  end
end

-- The wheel's direction of a captured turn.
function mouse.wheelId(kind, delta)
  if kind == "hwheel" then return delta > 0 and 0x20004 or 0x20003 end
  return delta > 0 and 0x20001 or 0x20002
end

local Motion = {}

function mouse.isMotion(action) return getmetatable(action) == Motion end

local defaults = {speed = 300, top = 1500, accel = 1000, every = 15}

local function positive(options, name, level)
  local value = options[name]
  if value == nil then return defaults[name] end
  if type(value) ~= "number" or value <= 0 then
    error(("tv.mouseMove's %s is a number above 0"):format(name), level)
  end
  return value
end

---An action that moves the pointer while its key is held: dx and dy give
---the direction (tv.mouseMove(0, -1) is up; two keys held move
---diagonally). It starts at speed pixels a second and reaches top after
---accel ms, in a step every every ms: options {speed = 300, top = 1500,
---accel = 1000, every = 15}. The system's pointer speed scales each step.
function mouse.move(dx, dy, options)
  if type(dx) ~= "number" or type(dy) ~= "number" then error("tv.mouseMove takes a direction, dx and dy", 2) end
  options = options or {}
  if type(options) ~= "table" then error("tv.mouseMove's options are a table", 2) end
  for name in pairs(options) do
    if defaults[name] == nil then error(("tv.mouseMove has no option %q"):format(tostring(name)), 2) end
  end
  local length = math.sqrt(dx * dx + dy * dy)
  if length == 0 then error("tv.mouseMove takes a direction other than 0, 0", 2) end
  return setmetatable({dx = dx / length, dy = dy / length, speed = positive(options, "speed", 3),
                       top = positive(options, "top", 3), accel = positive(options, "accel", 3),
                       every = positive(options, "every", 3)}, Motion)
end

-- The pixels a step moves when the key has been held for ms milliseconds.
local function stepLength(motion, ms)
  local rate = motion.speed + (motion.top - motion.speed) * math.min(1, ms / motion.accel)
  return rate * motion.every / 1000
end

-- Starts a motion at its key's press: a step at once, then one every
-- motion.every ms on the library's timers, the fractions of a pixel carried
-- to the next step. Returns what stops it.
function mouse.start(motion, ev)
  local began, carryX, carryY, timer = ev.time, 0, 0, nil
  local function step(now)
    local length = stepLength(motion, (now - began) % clock.MOD)
    local x, y = motion.dx * length + carryX, motion.dy * length + carryY
    local wholeX = x >= 0 and math.floor(x) or -math.floor(-x)
    local wholeY = y >= 0 and math.floor(y) or -math.floor(-y)
    carryX, carryY = x - wholeX, y - wholeY
    if wholeX ~= 0 or wholeY ~= 0 then tolv_sendMouseMove(wholeX, wholeY) end
    timer = clock.at(now + motion.every, step)
  end
  step(began)
  return {stop = function() timer.cancel() end}
end

return mouse
