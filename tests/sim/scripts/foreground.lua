-- What tolv_getForegroundApp answers as the timeline's app: tokens bring
-- windows to the front, and the IME conversion mode as the timeline's
-- imemode: tokens and the script's own requests leave it.
local function show()
  local program, class = tolv_getForegroundApp()
  print(tolv_getTime() .. " " .. tostring(program) .. " " .. tostring(class) .. " " ..
        select("#", tolv_getForegroundApp()))
end

local actions = {
  [0] = function() show() tolv_getImeConversionMode() end,
  [10] = function() show() tolv_getImeConversionMode() end,
  [20] = function() tolv_setImeConversionMode(0x1B) tolv_getImeConversionMode(0) end,
  [30] = function() show() print(type(tolv_getImeConversionMode())) end,
  [40] = function() show() end,
  [50] = function() show() end,
  [60] = function() show() tolv_setImeConversionMode(2 ^ 32 + 0x10) tolv_getImeConversionMode() end,
  [70] = function() print(select("#", tolv_setImeConversionMode(-1)) .. " " .. tolv_getImeConversionMode()) end,
}

function main()
  local action = actions[tolv_getTime()]
  if action then action() end
  tolv_sleep(1)
end
