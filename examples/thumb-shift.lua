-- Thumb-shift kana input (親指シフト, the NICOLA layout): each character key
-- types a kana alone, and another with the left or the right thumb key
-- pressed with it, in either order. While the IME is open each kana goes
-- out as the romaji that the IME composes into it (か as ka, ん as nn, っ as
-- ltu), and the IME converts as usual; while it is closed every key is
-- itself; so is every key with Shift, Ctrl, Alt or Win held (Ctrl+C
-- still copies).
--
-- Its rules:
-- - A character key and a thumb key pressed within the window (70 ms), in
--   either order, are one shifted kana: 無変換 with K is ぎ, 変換 with K is の.
-- - In a run of character, thumb, character, the thumb goes with the
--   character whose press is nearer in time to its own.
-- - A thumb key tapped alone is itself: 変換 still converts. Held alone past
--   the window it is itself, held.
-- - A character key held alone past the window is its kana alone.
-- - continuous = true: a thumb held down keeps shifting the keys after it.
--
-- To adapt: left = "space" makes the space bar the left thumb key; the
-- window fits the time between your thumb and your finger; layout takes a
-- table of your own, key = {alone, with the left thumb, with the right}.

local tv = require("tolvane")

tv.thumbShift{
  left = "muhenkan",
  right = "henkan",
  window = 70,
  continuous = false,
}
tv.run()
