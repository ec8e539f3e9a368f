-- Text expansion: "btw" typed at the start of a word (after Space, Enter
-- or Tab, or as the first thing typed), then Space, becomes "by the way ":
-- the three letters are erased with Backspace, the text typed, and the
-- Space goes on. Every key goes on unchanged.
-- - Backspace removes one typed letter from what is matched; any other key,
--   or a letter typed with a modifier, starts again.
-- - Repeats of Space type spaces; a held Space never expands twice.
-- - "btwx " or "abtw " expands nothing.
--
-- To adapt: add lines (tv.expand("omw", "on my way")); a third argument
-- names other trigger keys (tv.expand("addr", "1 Main St", {"space", "enter"})).

local tv = require("tolvane")

tv.expand("btw", "by the way")
tv.run()
