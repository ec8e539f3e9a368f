-- Shared by the test scripts: prints its arguments on one line, separated by
-- spaces, nil and booleans included.
function show(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
