-- Characters on Ctrl+Alt: Ctrl+Alt+1 types "→", Ctrl+Alt+2 "😀" and
-- Ctrl+Alt+3 "é", whatever the keyboard layout and the IME. Every other key
-- goes on unchanged.
--
-- tv.type sends the text as UTF-16 characters; 😀 lies beyond U+FFFF and
-- goes as a surrogate pair. Ctrl and Alt are released for the application
-- before the text, so that it sees no shortcut, and are pressed again only
-- when another key comes while they are held. tv.maskLone keeps a release
-- of Alt with no other key since its press from opening the menu bar.
--
-- To adapt: add lines to the table; a key's name on the left, any UTF-8
-- text on the right.

local tv = require("tolvane")

local function typing(text)
  return tv.without("ctrl+alt", function() tv.type(text) end)
end

tv.maskLone("lalt", "ralt")
tv.when("ctrl+alt", {
  ["1"] = typing("→"),
  ["2"] = typing("😀"),
  ["3"] = typing("é"),
})
tv.run()
