-- Time and timers, on the clock of tolv_getTime, which wraps to 0 after
-- 2^32 ms: times are compared modulo 2^32.

local clock = {}

local MOD = 4294967296
local HALF = 2147483648
clock.MOD, clock.HALF = MOD, HALF

local timers = {}  -- {due = reading, fn = function(due)}

-- Whether the reading now has reached due, modulo 2^32.
local function reached(now, due) return (now - due) % MOD < HALF end

---Calls fn(due) once ms milliseconds have passed; main's wait ends then.
---Returns the timer, which timer:cancel() takes back.
function clock.after(ms, fn)
  local timer = {due = (tolv_getTime() + ms) % MOD, fn = fn}
  function timer.cancel() timer.cancelled = true end
  timers[#timers + 1] = timer
  return timer
end

-- A timer due at a reading.
function clock.at(due, fn)
  local timer = clock.after(0, fn)
  timer.due = due % MOD
  return timer
end

-- Fires the timers due at the reading now, earliest first.
function clock.fireTimers(now)
  while true do
    local first, index
    for i, timer in ipairs(timers) do
      if timer.cancelled then
        table.remove(timers, i)
        return clock.fireTimers(now)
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
function clock.untilNextTimer(now)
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
function clock.now() return tolv_getTime() end

return clock
