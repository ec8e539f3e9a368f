-- What tolv_isImeEnabled answers after the user's switches on the timeline
-- and after the script's own; arguments are ignored.
local actions = {
  [0] = function() tolv_isImeEnabled() end,
  [10] = function() tolv_isImeEnabled() end,
  [20] = function() tolv_disableIme() tolv_isImeEnabled() end,
  [30] = function() tolv_isImeEnabled() end,
  [40] = function() tolv_enableIme() tolv_enableIme(0) tolv_isImeEnabled(false) end,
  [50] = function() tolv_disableIme(1) print(tolv_isImeEnabled()) end,
}

function main()
  local action = actions[tolv_getTime()]
  if action then action() end
  tolv_sleep(1)
end
