-- J and K pressed together, within 50 ms of each other and in either
-- order, are Esc. Alone, or typed inside a word, they are letters: a press
-- within 400 ms of the key before it (a typing streak), or with a key of
-- the same hand held, begins no combo. While J or K waits for its partner
-- (at most 50 ms), the keys after it wait too, then come in their order.
--
-- To adapt: tv.combo({"d", "f"}, "tab", {within = 40, priorIdle = 200}).

local tv = require("tolvane")

tv.combo({"j", "k"}, "esc")
tv.run()
