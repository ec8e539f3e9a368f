-- Each key does what would overflow the C stack or crash the interpreter,
-- had it not been caught: a failure of main, as any Lua error is.
local long = ("a"):rep(30000)
local tries = {
  [0x50] = function() return long:find(("a?"):rep(30000)) end,           -- p: a pattern of 30000 items
  [0x55] = function() return unpack({}, -2 ^ 31, 2 ^ 31 - 1) end,         -- u: unpack over the int range
  [0x47] = function() local function f() return (("x"):gsub("x", f)) end return f() end,  -- g
  [0x43] = function() local function f() return coroutine.wrap(f)() end return f() end,   -- c
}

function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vkCode, _, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if not keyUp and tries[vkCode] then tries[vkCode]() end
  end
end
