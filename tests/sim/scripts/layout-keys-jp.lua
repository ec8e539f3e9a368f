LAYOUT = "jp"
dofile("tests/sim/scripts/layout-keys.lua")
