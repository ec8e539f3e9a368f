-- Wrong: Tab is to be Shift+Tab, but Shift is pressed and never released.
-- (tv.tap("lshift", "tab") is the fix.) The default keys press no Tab: the
-- check tries it because the rule names it.
local tv = require("tolvane")
tv.remap{tab = function() tv.press("lshift") tv.tap("tab") end}
tv.run()
