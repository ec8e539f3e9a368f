-- A chord within a time window: 無変換 or 変換 pressed together with a
-- letter, within 50 ms of each other and in either order, types a character
-- of its own; pressed apart, both keys go on as usual. Every other key goes
-- on unchanged.
--
-- Time comes from two places that read the same clock: the fourth value of
-- tolv_inputArray_at, the time of the event, and tolv_getTime, the time now.
-- The clock wraps to 0 after 2^32 ms (about 49.7 days), so differences are
-- taken modulo 2^32.
--
-- A key that can start a chord waits until its partner comes or the window
-- has passed: those keys reach the application up to 50 ms late.
--
-- To adapt: edit the chords table (keys are scan codes, values UTF-16 code
-- units) and WINDOW. Thumb keys other than 無変換 and 変換 work the same.

local MUHENKAN, HENKAN = 0x7B, 0x79
local WINDOW = 50  -- ms

local chords = {
  [MUHENKAN] = {
    [0x24] = 0x300C,  -- j: 「
    [0x25] = 0x300D,  -- k: 」
    [0x26] = 0x30FB,  -- l: ・
  },
  [HENKAN] = {
    [0x12] = 0x00E9,  -- e: é
    [0x1E] = 0x00E0,  -- a: à
    [0x16] = 0x00FC,  -- u: ü
  },
}

local function chordOf(a, b)
  return (chords[a] and chords[a][b]) or (chords[b] and chords[b][a])
end

local function mayStartChord(scanCode)
  if chords[scanCode] then return true end
  for _, letters in pairs(chords) do
    if letters[scanCode] then return true end
  end
  return false
end

local function age(now, time)
  return (now - time) % 4294967296
end

local pending = nil  -- {scanCode, time}: a press waiting for its partner
local held = {}      -- keys sent as pressed
local swallowed = {} -- keys whose release belongs to a chord

local function flush()
  if pending then
    tolv_sendScanCode(pending.scanCode, false)
    held[pending.scanCode] = true
    pending = nil
  end
end

local function press(scanCode, time)
  if pending then
    local char = chordOf(pending.scanCode, scanCode)
    if char and age(time, pending.time) <= WINDOW then
      tolv_sendUnicodeCharacter(char, false)
      tolv_sendUnicodeCharacter(char, true)
      swallowed[pending.scanCode], swallowed[scanCode] = true, true
      pending = nil
      return
    end
    flush()
  end
  if mayStartChord(scanCode) and not held[scanCode] and not swallowed[scanCode] then
    pending = {scanCode = scanCode, time = time}
  elseif not swallowed[scanCode] then  -- a chord key's repeats are dropped
    tolv_sendScanCode(scanCode, false)
    held[scanCode] = true
  end
end

local function release(scanCode)
  flush()
  if swallowed[scanCode] then
    swallowed[scanCode] = nil
  else
    tolv_sendScanCode(scanCode, true)
    held[scanCode] = nil
  end
end

-- Sleeps until a key comes, or, while a press waits for its partner, until
-- its window closes.
function main()
  tolv_waitInput(pending and WINDOW + 1 - age(tolv_getTime(), pending.time))
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp, time = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    if keyUp then release(scanCode) else press(scanCode, time) end
  end
  if pending and age(tolv_getTime(), pending.time) > WINDOW then flush() end
end
