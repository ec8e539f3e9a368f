-- The library's sends, each labelled: text as UTF-16 (surrogate pairs, the
-- Enter and Tab keys, U+FFFD for each byte run that is no UTF-8), keys by
-- name, and the mask key before a lone release of a masked key.
local tv = require("tolvane")

local function try(label, f, ...)
  print("-- " .. label)
  f(...)
end

try("ASCII, two, three and four bytes", tv.type, "aé→😀")
try("new line, tab, carriage return", tv.type, "\r\n\t")
try("a stray byte, a cut sequence, a surrogate, an overlong form, past U+10FFFF",
    tv.type, "\255|\227\129|\237\160\128|\192\175|\244\144\128\128|")
try("tap in order, released in reverse", tv.tap, "lctrl", "c")
try("press and release by name, any case", function() tv.press("PageUp") tv.release(0xE049) end)
tv.maskLone("win")
try("a lone Win release is masked", function() tv.press("lwin") tv.release("lwin") end)
try("not after another key", function() tv.press("rwin") tv.tap("e") tv.release("rwin") end)
try("a repeat keeps it alone", function() tv.press("lwin") tv.press("lwin") tv.release("lwin") end)
try("an unmasked key", function() tv.press("lalt") tv.release("lalt") end)
print("sent:", tv.isSent("lwin"), tv.isSent("win"))
tv.press("rwin")
print("sent:", tv.isSent("lwin"), tv.isSent("win"))
function main() tolv_waitInput() end
