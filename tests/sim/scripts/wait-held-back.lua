-- What the waiting engine holds back, as F12 (taken by a hook) sees it:
-- the waiting key's press first, then the events after it, in order.
local tv = require("tolvane")
local wait = require("tolvane.wait")

tv.dual("space", {tap = "space", hold = "lshift", timeout = 300, quickTap = false, priorIdle = false,
                  wordIdle = false})
tv.dual("s", {tap = "s", hold = "lalt", quickTap = false, priorIdle = false, hands = false, decide = "release"})
tv.dual("l", {tap = "l", hold = "ralt", quickTap = false, priorIdle = false, hands = false, decide = "release"})
tv.chord({"q", "w"}, "esc")
tv.maskLone("lalt", "ralt")
tv.hook(function(ev)
  if ev.name ~= "f12" then return false end
  if not ev.up then
    local list = {}
    for i, held in ipairs(wait.heldBack()) do list[i] = (held.up and "u:" or "d:") .. held.name end
    local w = wait.active()
    print(ev.time .. " held back: " .. (#list > 0 and table.concat(list, " ") or "nothing") .. (w and " (" .. w.kind .. ")" or ""))
  end
  return true
end)
tv.run()
