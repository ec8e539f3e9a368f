-- Home-row modifiers: A S D F are the left Win, Alt, Ctrl and Shift keys
-- while held, J K L ; the right Shift, Ctrl, Alt and Win (the order people
-- call GACS); tapped, each is its letter. Every other key goes on unchanged.
--
-- Their rules, the defaults of a letter key with a timeout of 300 ms:
-- - Held, with a key of the other hand pressed and released inside, that key
--   comes with the modifier, at its release: hold F, then type J for Shift+J.
-- - A key of the same hand pressed inside makes it its letter, at once: a
--   same-hand chord holds only once the key has been down for 300 ms.
-- - Released before the other key (a roll while typing fast), it is its
--   letter, and the other key follows as it is; unless it was down 80 ms or
--   more after the other key's press, or was pressed less than 30 ms after
--   the key before it: then the modifier, for the other key. For Win, Alt
--   and Ctrl, whose false holds run commands, these are 120 ms and 15 ms.
-- - In a run of typing the same holds for Shift: Shift+J right after a word
--   is F held with J inside. Win, Alt and Ctrl pressed within 200 ms of the
--   last key's press, a key pressed and released inside, are their letters
--   (a roll): Ctrl+S right after a word wants a pause of about 100 ms after
--   the word's last key.
-- - F and J pressed after Enter or ". ", "? ", "! ", a key of the other
--   hand pressed inside, are Shift at that key's press: a sentence's first
--   letter is a capital.
-- - The real Shift, Ctrl, Alt and Win pressed while one is undecided decide
--   nothing: they are for the key after them.
-- - Tapped, then pressed again within 150 ms and held, it is its letter held
--   from its first repeat: it repeats.
-- - Held alone for 300 ms it becomes its modifier until its release.
-- While one is undecided, the keys after it wait, then come in their order.
-- Win and Alt held alone send the mask key before their release, so that
-- no Start menu and no menu bar opens.
--
-- To adapt: change the modifiers of the table, or the timeout; the guide's
-- section on dual-role keys tells how to fit the rules to your typing.

local tv = require("tolvane")

local mods = {a = "lwin", s = "lalt", d = "lctrl", f = "lshift",
              j = "rshift", k = "rctrl", l = "ralt", semicolon = "rwin"}
for key, hold in pairs(mods) do
  tv.dual(key, {tap = key, hold = hold, timeout = 300})
end
tv.maskLone("lwin", "lalt", "ralt", "rwin")
tv.run()
