-- Per-application rules: A is B in Notepad, C in VS Code or Chrome windows
-- of the class Chrome_WidgetWin_1, and Ctrl+H is Backspace everywhere but
-- in the remote desktop client. Conditions are read at each press; a
-- release follows its press whatever the foreground is by then.
local tv = require("tolvane")

-- A stand-in for the program's tolv_getForegroundApp: the keys F1 to F6 bring
-- a window to the front, or none.
local windows = {
  f1 = {"notepad.exe", "Notepad"}, f2 = {"NOTEPAD.EXE", "Notepad"},
  f3 = {"Code.exe", "Chrome_WidgetWin_1"}, f4 = {"code.exe", "Other"},
  f5 = {"mstsc.exe", "TscShellContainerClass"}, f6 = {},
}
local front = {}
function tolv_getForegroundApp() return front[1], front[2] end
for key, names in pairs(windows) do
  tv.remap{[key] = function() front = names end}
end

tv.when(tv.app("notepad.exe"), {a = "b"})
tv.when(tv.app({"code.exe", "chrome.exe"}, "Chrome_WidgetWin_1"), {a = "c"})
tv.when({"ctrl", tv.unless(tv.app("mstsc.exe"))}, {h = tv.without("ctrl", "backspace")})
tv.run(function(ev)
  if ev.name == "q" then print(tv.foregroundApp()) end
end)
