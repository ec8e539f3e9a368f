-- A chord within a time window: 無変換 or 変換 pressed together with a
-- letter, within 50 ms of each other and in either order, types a character
-- of its own; pressed apart, both keys go on as usual. Every other key goes
-- on unchanged.
--
-- A key that can begin a chord waits until its partner comes or the window
-- has passed: those keys reach the application up to 50 ms late. The
-- library compares the events' times modulo 2^32, since the clock wraps to
-- 0 after about 49.7 days.
--
-- To adapt: edit the table (a pair of key names, then the text) and WINDOW.
-- Thumb keys other than 無変換 and 変換 work the same; a chord may also
-- take three keys, or send keys: tv.chord({"j", "k"}, "esc").

local tv = require("tolvane")

local WINDOW = 50  -- ms

local chords = {
  {"muhenkan", "j", "「"}, {"muhenkan", "k", "」"}, {"muhenkan", "l", "・"},
  {"henkan", "e", "é"}, {"henkan", "a", "à"}, {"henkan", "u", "ü"},
}
for _, c in ipairs(chords) do
  tv.chord({c[1], c[2]}, function() tv.type(c[3]) end, WINDOW)
end
tv.run()
