-- The library's key names against the simulator's. The timeline presses
-- and releases every key the simulator names, one a millisecond, Esc's
-- release last: each press must have a library name whose codes are the
-- event's, and every library name of the Japanese layout must come. Then the US layout and the
-- errors of a wrong name. The mouse's buttons and the wheel's turns come
-- too: a button's code is 0x10000 + its virtual key, a wheel's direction
-- has a code past them.
local tv = require("tolvane")
tolv_captureMouse(true)
tolv_captureWheel(true)

local wheels = {wheel = {0x20001, 0x20002}, hwheel = {0x20004, 0x20003}}

local count, named = 0, {}
repeat
  tolv_waitInput()
  local vk, sc, keyUp = tolv_inputArray_at(0)
  local kind, _, _, delta = tolv_inputArray_mouse(0)
  tolv_inputArray_erase(0)
  if kind == "button" then sc = 0x10000 + vk end
  if wheels[kind] then sc = wheels[kind][delta > 0 and 1 or 2] end
  if not keyUp then
    count = count + 1
    local name = tv.name(sc, vk) or tv.name(sc)
    if not name or tv.sc(name) ~= sc or tv.vk(name) ~= vk then
      print(("no library name for vk 0x%x, scan 0x%x"):format(vk, sc))
    else
      named[name] = true
    end
  end
until keyUp and vk == 0x1B
for name in pairs(tv.keys) do
  if not named[name] then print("not in the simulator: " .. name) end
end
print(count .. " keys pressed; layout " .. tv.layout())

local function codes(name) return ("%s 0x%x 0x%x"):format(name, tv.vk(name), tv.sc(name)) end
print(codes("lbracket"), codes("ctrl"), codes("ALT"), tv.name(0x3A), tv.name(0x3A, 0xF0), tv.name(0x5F))
tv.layout("us")
print(tv.layout(), codes("lbracket"), codes("quote"), codes("grave"), codes("backslash"), codes("equals"))
print(select(2, pcall(tv.sc, "yen")))
print(select(2, pcall(tv.layout, "de")))
print(select(2, pcall(tv.sc, {})))
function main() tolv_waitInput() end
