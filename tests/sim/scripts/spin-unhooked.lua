-- Waits for the clock without sleeping after turning its hooks off, and in a
-- coroutine with a count hook of its own.
local calls = 0
function main()
  local start = tolv_getTime()
  debug.sethook()
  if tolv_inputArray_size() > 0 and tolv_inputArray_at(0) == 0x42 then
    coroutine.wrap(function()
      debug.sethook(function() calls = calls + 1 end, "", 100)
      while tolv_getTime() - start < 50 do end
    end)()
  end
  while tolv_getTime() - start < 50 do end
end
