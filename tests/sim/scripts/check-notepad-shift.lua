-- Wrong: in Notepad the space bar held is Shift, but its function presses
-- Shift and nothing ever releases it. Elsewhere the space bar is itself.
local tv = require("tolvane")
tv.when(tv.app("notepad.exe"), {space = function(ev)
  if not ev.isRepeat then tv.press("lshift") end
end})
tv.run()
