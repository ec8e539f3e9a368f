-- Which hand types each key, by scan code, for the opposite-hands rule of
-- dual-role keys: "left" or "right". The thumb keys (Space, 無変換, 変換,
-- かな) and the keys in no table (function keys, arrows, Enter, Tab, the
-- modifiers) belong to neither hand. A script can replace a layout's table
-- or change entries: tv.hands.us[tv.sc("6")] = "left".

-- The scan codes of a row from a first to a last, inclusive.
local function row(list, hand, first, last)
  for sc = first, last do list[sc] = hand end
  return list
end

-- The rows of both layouts, the split between T and Y, G and H, B and N,
-- 5 and 6, as touch typists are taught.
local function shared()
  local list = {}
  row(list, "left", 0x02, 0x06)   -- 1 to 5
  row(list, "right", 0x07, 0x0D)  -- 6 to 0 and the two keys after
  row(list, "left", 0x10, 0x14)   -- q w e r t
  row(list, "right", 0x15, 0x1B)  -- y u i o p and the two keys after
  row(list, "left", 0x1E, 0x22)   -- a s d f g
  row(list, "right", 0x23, 0x28)  -- h j k l and the two keys after
  row(list, "right", 0x2B, 0x2B)  -- the key left of Enter: ] on jp, \ on us
  row(list, "left", 0x2C, 0x30)   -- z x c v b
  row(list, "right", 0x31, 0x35)  -- n m , . /
  list[0x29] = "left"             -- 半角/全角 on jp, ` on us
  return list
end

local jp = shared()
jp[0x7D] = "right"  -- ¥
jp[0x73] = "right"  -- ろ

return {jp = jp, us = shared()}
