-- Strict globals, and no main: the look-up of main raises its error outside
-- any protected call, which ends the run with code 1.
setmetatable(_G, {__index = function(_, name) error("undefined global " .. name, 2) end})
