-- Wrong: 無変換 is the left Alt key, so that it can be held for Alt
-- shortcuts; tapped alone it sends a lone Alt, which opens the menu bar.
-- (tv.maskLone("lalt") is the fix.)
local tv = require("tolvane")
tv.remap{muhenkan = "lalt"}
tv.run()
