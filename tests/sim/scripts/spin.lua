-- Waits for the clock without sleeping, which in the simulator never ends.
function main()
  local start = tolv_getTime()
  while tolv_getTime() - start < 50 do end
end
