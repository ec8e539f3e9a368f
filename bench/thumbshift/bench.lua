-- The thumb-shift bench's script: the defaults, with continuous shift, as
-- its typist holds a thumb key across kana now and then.
local tv = require("tolvane")
tv.thumbShift{continuous = true}
tv.run()
