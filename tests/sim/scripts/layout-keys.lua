-- The simulator's keys against the helper library's, for the layout that
-- the script gives tv.layout (LAYOUT, set by the file that runs this one):
-- a timeline that presses and releases every key of the simulator's layout
-- in its order must bring each key of the library's list, in its order,
-- with its codes.
local tv = require("tolvane")
local list = require("tolvane.keys")[LAYOUT]
tv.layout(LAYOUT)
local seen = 0

function main()
  tolv_waitInput(300)
  while tolv_inputArray_size() > 0 do
    local vk, sc, up = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if not up then seen = seen + 1 end
    local key = list[seen]
    if not up and (not key or key.vk ~= vk or key.sc ~= sc) then
      print(("key %d: vk 0x%x scan 0x%x, the library's is %s"):format(seen, vk, sc,
        key and ("%s vk 0x%x scan 0x%x"):format(key.name, key.vk, key.sc) or "none"))
    end
  end
  if tolv_inputArray_size() == 0 and tolv_getTime() > 400 then
    print(("%s: %d keys, the library has %d"):format(LAYOUT, seen, #list))
    os.exit(0)
  end
end
