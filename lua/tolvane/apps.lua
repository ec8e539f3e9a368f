-- The foreground application, and conditions on it.

local apps = {}

local foreground  -- the foreground application, looked up once per key

-- A new key: the foreground application is looked up again when asked for.
function apps.forget() foreground = nil end

---The foreground window's program file name and window class, or nil.
function apps.foregroundApp()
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
---name, "notepad.exe", or a list of names) and, when given, has this
---window class. Case does not count.
function apps.app(exe, class)
  for _, e in ipairs(listOf(exe)) do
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
