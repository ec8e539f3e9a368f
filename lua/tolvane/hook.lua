-- The event hook: functions that see every captured event, presses,
-- repeats and releases, before any rule, and can take it.

local state = require("tolvane.held")

local hook = {}

local hooks = {}

---Adds an event hook: fn(ev) is called for every event before the rules,
---in the order the hooks were added; true from it takes the event, which
---then goes no further. ev has id, sc, vk, up, time, name and isRepeat. A
---press taken sends nothing at its release unless the hook says so.
function hook.add(fn)
  if type(fn) ~= "function" then error("an event hook is a function", 2) end
  hooks[#hooks + 1] = fn
end

-- Whether a hook takes the event.
function hook.take(ev)
  if #hooks == 0 then return false end
  ev.isRepeat = not ev.up and ev.wasDown or false  -- the keyboard as captured (tolvane.held)
  for _, fn in ipairs(hooks) do
    if fn(ev) then
      if not ev.up and not ev.isRepeat and state.held[ev.id] == nil and not state.physical[ev.id] then
        state.take(ev.id, ev.time)  -- its release, if no hook takes it, is dropped
      end
      return true
    end
  end
  return false
end

return hook
