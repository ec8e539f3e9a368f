-- The library's definitions file (docs/tolvane-lib.d.lua) compiles as Lua 5.1
-- and describes the library's functions, no more and no fewer.
local tv = require("tolvane")

local function sorted(t)
  local names = {}
  for name, value in pairs(t) do
    if type(value) == "function" then names[#names + 1] = name end
  end
  table.sort(names)
  return table.concat(names, " ")
end

local described = assert(loadfile("docs/tolvane-lib.d.lua"))()
print("described: " .. sorted(described))
print("library: " .. sorted(tv))
function main() tolv_waitInput() end
