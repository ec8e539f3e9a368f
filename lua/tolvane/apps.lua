-- The foreground application, and conditions on it.

local apps = {}

---The foreground window's program file name and window class, or nil:
---asked again at each call, so that it is always the current answer.
function apps.foregroundApp()
  if not tolv_getForegroundApp then return nil end
  local exe, class = tolv_getForegroundApp()
  if exe then return exe, class end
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

-- The programs and classes given to tv.app, {exe, class} each (class nil
-- for any), each once: tolvane-sim --check brings them to the front in its
-- timelines.
apps.appsNamed = {}
local appsSeen = {}

local function nameApp(exe, class)
  local key = exe:lower() .. ":" .. (class and class:lower() or "")
  if appsSeen[key] then return end
  appsSeen[key] = true
  apps.appsNamed[#apps.appsNamed + 1] = {exe, class}
end

local function listOf(names)
  if type(names) == "table" then return names end
  return {names}
end

---A condition: the foreground window belongs to this program (its file
---name, "notepad.exe", or a list of names; nil for any) and, when given,
---has this window class (or one of a list). Case does not count.
function apps.app(exe, class)
  if exe == nil and class == nil then error("tv.app takes a program, a window class or both", 2) end
  if exe == nil then
    for _, c in ipairs(listOf(class)) do
      if type(c) == "string" then nameApp("unnamed.exe", c) end
    end
  end
  for _, e in ipairs(exe ~= nil and listOf(exe) or {}) do
    if type(e) == "string" and not e:find(".", 1, true) then
      error(("tv.app takes a program's file name, with its extension: %q, not %q"):format(e .. ".exe", e), 2)
    end
    if type(e) == "string" then
      if class == nil then nameApp(e) end
      for _, c in ipairs(class ~= nil and listOf(class) or {}) do
        if type(c) == "string" then nameApp(e, c) end
      end
    end
  end
  return function()
    local e, c = apps.foregroundApp()
    return e ~= nil and matches(e, exe) and matches(c, class)
  end
end

return apps
