-- Thumb-shift kana input (親指シフト, the NICOLA standard), on the waiting
-- engine (tolvane.wait): a character key alone types its kana, and with the
-- left or the right thumb key its shifted kana. While the IME is open each
-- kana goes out as its romaji (tolvane.kana); while it is closed, or with
-- Shift, Ctrl, Alt or Win held or armed as a one-shot modifier, every key
-- is itself.
--
-- Two kinds of waiting key, each decision in the trace:
--   kana   a character key pressed: it waits for a thumb key.
--            a thumb key within the window joins it; then, in a
--            character-thumb-character run, a character pressed nearer in
--            time to the thumb takes the thumb ("nearer"), and this one is
--            alone; else it is shifted ("left", "right") once no character
--            can be nearer ("window"), at the thumb's release ("thumbUp"),
--            or at any other key ("other")
--            no thumb within the window ("window"), its release
--            ("released"), or another key ("other"): its kana ("alone")
--            with continuous shift, pressed while a thumb that has shifted
--            is still held: shifted by it ("continuous") at its release, at
--            the window's end or at another key, unless a thumb pressed
--            within the window takes it, or the held thumb has come up
--            ("continuousUp") and the character was held longer without it
--            than with it: alone
--   thumb  a thumb key pressed first: a character key pressed before the
--            window passes is shifted by it ("shift"); released alone it is
--            itself, tapped ("tap"); held alone past the window, or another
--            key pressed, it is itself, held ("alone")
-- A thumb that shifted a character is taken whole: it never comes out as
-- itself, so a lone 変換 or 無変換 comes out only where no kana took it.

local names = require("tolvane.names")
local clock = require("tolvane.clock")
local send = require("tolvane.send")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local rules = require("tolvane.rules")
local hook = require("tolvane.hook")
local wait = require("tolvane.wait")
local kana = require("tolvane.kana")
local oneshot = require("tolvane.oneshot")

local MOD = clock.MOD
local physical = state.physical

local thumbshift = {}

-- ---------------------------------------------------------------------------
-- The decisions, as pure functions of the times of the presses (readings
-- of the clock, modulo 2^32).

---Whether a press at b comes within the window after a press at a.
function thumbshift.within(a, b, window) return (b - a) % MOD <= window end

---In a character-thumb-character run, which character the thumb goes with:
---"next" when the second character's press is nearer in time to the
---thumb's than the first's, else "first" (a tie keeps the first).
function thumbshift.nearer(first, thumb, nextPress)
  return (nextPress - thumb) % MOD < (thumb - first) % MOD and "next" or "first"
end

---The time after which no character pressed can be nearer to the thumb
---than the character before it: the thumb's press as far again.
function thumbshift.deadline(first, thumb) return (thumb + (thumb - first) % MOD) % MOD end

---Whether a character pressed while a thumb was held, the thumb up before
---the character's decision, goes with it: held longer with the thumb (from
---its press to the thumb's release) than without (from then to now).
function thumbshift.overlapShifts(press, thumbUp, now)
  return (thumbUp - press) % MOD >= (now - thumbUp) % MOD
end

---The kana of a key of the layout alone (side nil) or with a thumb ("left",
---"right"); a cell the layout leaves empty is the key's kana alone.
function thumbshift.kanaOf(layout, key, side)
  local cells = layout[key]
  if not cells then return nil end
  return side and cells[side == "left" and 2 or 3] or cells[1]
end

-- ---------------------------------------------------------------------------
-- The module's state, made by thumbshift.start.

local options      -- {left, right, window, continuous, layout}
local thumbs = {}  -- id -> "left" | "right"
local chars = {}   -- id -> the key's name in the layout
local used = {}    -- thumb id -> true: it shifted a character in this press

local function isThumb(id) return thumbs[id] ~= nil end
local function isChar(id) return chars[id] ~= nil end

-- A thumb that has shifted a character and is still held, for continuous
-- shift: the one pressed last.
local function shiftingThumb()
  local found
  for id in pairs(thumbs) do
    if used[id] and physical[id] and (not found or (physical[id] - physical[found]) % MOD < clock.HALF) then
      found = id
    end
  end
  return found
end

-- A thumb press that shifted a character: down for the rules at its turn,
-- sending nothing at its repeats and release.
local function useThumb(w, thumbEv)
  wait.takeWhole(w, thumbEv)
  used[thumbEv.id] = true
end

local function sendKana(id, side)
  kana.send(thumbshift.kanaOf(options.layout, chars[id], side))
end

-- A repeat of a key held from before decides nothing: a repeat as
-- captured (its release may still be held back, so the rules' own view of
-- the keyboard does not tell).
local function heldBefore(w, ev)
  if ev.wasDown and not (w.data.thumb and w.data.thumb.id == ev.id) then return "wait" end
end

-- A character pressed while a thumb that has shifted was held: shifted by
-- it, unless the thumb has come up and the character was held longer
-- without it than with it.
local function continued(w, ev)
  local d = w.data
  if d.upAt and not thumbshift.overlapShifts(w.ev.time, d.upAt, ev.time) then return "alone" end
  return d.continuing
end

-- A character key waiting for a thumb. w.data: {thumb = the thumb's press,
-- side; continuing = the side of a thumb held that has shifted, id = its
-- key, upAt = the time of its release}.
local kanaRules = {
  otherPress = {
    {name = "thumbRepeat", fn = function(w, ev)
      if w.data.thumb and w.data.thumb.id == ev.id then return "drop" end
    end},
    {name = "heldBefore", fn = heldBefore},
    {name = "nearer", fn = function(w, ev)
      local d = w.data
      if not (d.thumb and isChar(ev.id)) then return nil end
      if thumbshift.nearer(w.ev.time, d.thumb.time, ev.time) == "next" then return "alone" end
      return d.side
    end},
    {name = "thumb", fn = function(w, ev)
      if isThumb(ev.id) and not w.data.thumb then return "wait" end
    end},
    {name = "other", fn = function(w) return w.data.side or not w.data.continuing and "alone" or nil end},
    {name = "continuous", fn = function(w, ev) return continued(w, ev) end},
  },
  otherRelease = {
    {name = "thumbUp", fn = function(w, ev)
      if w.data.thumb and w.data.thumb.id == ev.id then return w.data.side end
    end},
    {name = "continuousUp", fn = function(w, ev)
      local d = w.data
      if d.continuing and not d.thumb and d.id == ev.id then
        d.upAt = ev.time
        return "wait"
      end
    end},
  },
  release = {
    {name = "released", fn = function(w)
      if not (w.data.thumb or w.data.continuing) then return "alone" end
    end},
    {name = "continuous", fn = function(w, ev)
      if not w.data.thumb then return continued(w, ev) end
    end},
  },
  timer = {
    {name = "window", fn = function(w)
      if w.data.thumb or not w.data.continuing then return w.data.side or "alone" end
    end},
    {name = "continuous", fn = function(w, ev) return continued(w, ev) end},
  },
}

-- A thumb within the window joins the waiting character: the character
-- after it may still take it until the deadline.
function kanaRules.observe(w, ev, moment)
  local d = w.data
  if moment == "otherPress" and isThumb(ev.id) and not d.thumb then
    d.thumb, d.side = ev, thumbs[ev.id]
    wait.setTimer(w, thumbshift.deadline(w.ev.time, ev.time))
  end
end

function kanaRules.settle(w, outcome, ev, moment)
  if outcome == "alone" then return sendKana(w.ev.id, nil) end
  if w.data.thumb then useThumb(w, w.data.thumb) end
  sendKana(w.ev.id, outcome)
end

wait.kind("kana", kanaRules)

-- A thumb key pressed first, waiting for a character. w.data: {side}.
local thumbRules = {
  otherPress = {
    {name = "heldBefore", fn = heldBefore},
    {name = "shift", fn = function(w, ev)
      if isChar(ev.id) then return "shift" end
    end},
    {name = "other", fn = function() return "alone" end},
  },
  release = {
    {name = "tapped", fn = function() return "tap" end},
  },
  timer = {
    {name = "window", fn = function() return "alone" end},
  },
}

function thumbRules.settle(w, outcome, ev)
  local id = w.ev.id
  if outcome == "shift" then
    wait.takeWhole(w, ev)
    used[id] = true
    return sendKana(ev.id, w.data.side)
  end
  kana.forget()
  if outcome == "tap" then
    send.down(id)
    send.up(id)
  else
    state.setEntry(id, actions.perform(true, w.ev))  -- held until its release, repeating
  end
end

wait.kind("thumb", thumbRules)

local function charPress(ev)
  local data = {}
  local id = options.continuous and shiftingThumb()
  if id then data.continuing, data.id = thumbs[id], id end
  local w = wait.begin("kana", ev, data)
  wait.setTimer(w, ev.time + options.window + 1)
end

local function thumbPress(ev)
  used[ev.id] = nil
  local w = wait.begin("thumb", ev, {side = thumbs[ev.id]})
  wait.setTimer(w, ev.time + options.window + 1)
end

-- Whether an action is a press of thumb-shift input, whose output comes
-- later, once its wait is decided.
function thumbshift.isAction(action) return action == charPress or action == thumbPress end

-- ---------------------------------------------------------------------------
-- Turning it on.

local known = {left = true, right = true, window = true, continuous = true, layout = true}

-- The options checked, the defaults filled in; an error is reported level levels up.
local function checkedOptions(given, level)
  if given ~= nil and type(given) ~= "table" then error("tv.thumbShift takes a table of options", level) end
  given = given or {}
  for name in pairs(given) do
    if not known[name] then error(("tv.thumbShift has no option %q"):format(tostring(name)), level) end
  end
  local o = {left = given.left or "muhenkan", right = given.right or "henkan", window = given.window or 70,
             continuous = given.continuous or false, layout = given.layout or kana.nicola}
  if type(o.window) ~= "number" or o.window <= 0 then
    error("tv.thumbShift's window is a number of milliseconds above 0", level)
  end
  if type(o.continuous) ~= "boolean" then error("tv.thumbShift's continuous is true or false", level) end
  if type(o.layout) ~= "table" then error("tv.thumbShift's layout is a table: key = {alone, left, right}", level) end
  for key, cells in pairs(o.layout) do
    names.lookup(key, level + 1)
    if type(cells) ~= "table" or type(cells[1]) ~= "string" then
      error(("tv.thumbShift's layout: %s is not {alone, left, right} with its kana alone first"):format(key), level)
    end
  end
  if names.lookup(o.left, level + 1).sc == names.lookup(o.right, level + 1).sc then
    error("tv.thumbShift's left and right thumb keys are one key", level)
  end
  return o
end

-- Whether a press types kana: no Shift, Ctrl, Alt or Win held (Ctrl+C
-- still copies), nor a one-shot modifier armed for it, and the foreground
-- window's IME open, asked at each press.
local function typesKana()
  return not state.modifierDown() and not oneshot.isArmed() and tolv_isImeEnabled ~= nil
    and tolv_isImeEnabled() == true
end

---Turns thumb-shift input on: tv.thumbShift{} with the defaults, or with
---options left and right (the thumb keys, "muhenkan" and "henkan"; "space"
---for the left one), window (ms within which a character key and a thumb
---key count as pressed together, in either order; 70), continuous (a
---thumb held down keeps shifting; false) and layout (key = {alone, with
---the left thumb, with the right thumb}; tolvane.kana's NICOLA table).
function thumbshift.start(given, level)
  level = level or 2
  if options then error("tv.thumbShift is on already", level) end
  local o = checkedOptions(given, level + 1)
  local list = {}
  for key, cells in pairs(o.layout) do
    local id = names.lookup(key, level + 1).sc
    chars[id] = key
    list[key] = charPress
  end
  for side, key in pairs({left = o.left, right = o.right}) do
    local id = names.lookup(key, level + 1).sc
    chars[id] = nil
    thumbs[id] = side
    list[key] = thumbPress
  end
  options = o
  rules.when(typesKana, list)
  -- A key of another kind ends what a mark (゛ ゜) could voice.
  hook.add(function(ev)
    if not ev.up and not chars[ev.id] and not thumbs[ev.id] then kana.forget() end
    return false
  end)
  return o
end

return thumbshift
