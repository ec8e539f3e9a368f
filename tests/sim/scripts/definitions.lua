-- The editor's definitions file compiles as Lua 5.1 and declares the script
-- functions that the program registers, no more and no fewer.
local function sorted(names)
  table.sort(names)
  return table.concat(names, " ")
end

local declared = {}
local chunk = assert(loadfile("docs/tolvane.d.lua"))
setfenv(chunk, setmetatable({}, {__newindex = function(_, name) declared[#declared + 1] = name end}))
chunk()

local registered = {}
for name, value in pairs(_G) do
  if type(name) == "string" and name:match("^tolv_") and type(value) == "function" then
    registered[#registered + 1] = name
  end
end

print("declared: " .. sorted(declared))
print("registered: " .. sorted(registered))
function main() end
