-- A script for a US keyboard: the ' key types `.
local tv = require("tolvane")
tv.layout("us")
tv.remap{quote = "grave"}
tv.run()
