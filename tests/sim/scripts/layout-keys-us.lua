LAYOUT = "us"
dofile("tests/sim/scripts/layout-keys.lua")
