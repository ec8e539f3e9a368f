-- The programs given to tv.app, as the simulator's check reads them: each
-- program and class once, whatever its case and however often named; a
-- class of any program comes in a program named nowhere else.
local tv = require("tolvane")
for _ = 1, 3 do
  tv.app("Notepad.exe")
  tv.app({"notepad.exe", "Code.exe"}, {"Chrome_WidgetWin_1", "Other"})
end
tv.app("NOTEPAD.EXE")
tv.app(nil, "UnityWndClass")
tv.app(nil, {"unitywndclass", "SDL_app"})
for _, app in ipairs(tv.appsNamed) do print(app[1], app[2]) end
tv.run()
