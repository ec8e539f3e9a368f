-- A leader key: Right Ctrl tapped alone, then D, then T (with no modifier
-- held), types today's date as YYYY-MM-DD. Every key goes on unchanged,
-- Right Ctrl included: held with other keys it is plain Ctrl.
-- - Any other key after Right Ctrl, or a pause of 1.5 s, cancels: the
--   sequence so far is dropped, and that key is typed as usual.
-- - Right Ctrl tapped with another key pressed meanwhile starts nothing.
--
-- To adapt: add sequences to the table, each keys by name separated by
-- spaces, and a function or a text: ["s i g"] = "Best regards,\nA. Tolvane".

local tv = require("tolvane")

tv.onTap("rctrl", tv.leader({
  ["d t"] = function() tv.type(os.date("%Y-%m-%d")) end,
}, 1500))
tv.run()
