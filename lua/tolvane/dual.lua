-- Dual-role keys: one key tapped, another held, a kind of waiting key
-- (tolvane.wait). While such a key is undecided, the events after it are
-- held back; once it is decided, its own output goes first (the tap key's
-- press and release, or the hold's press) and the held-back events are
-- replayed, in order and with their own times, through every rule as if
-- they had just come.
--
-- Its rules, by moment (dual.rules), each list asked in order, the first
-- that answers deciding (tolvane-sim --trace prints which):
--   press         priorIdle     pressed within priorIdle ms of the last press
--                               (the old streak): a tap at once
--   other press   click         a mouse button: a hold, its modifier before the click
--                 modifiersInside  unless true, a real Shift, Ctrl, Alt or
--                               Win: nothing, and not a key inside (it is
--                               for the key after it)
--                 repeatInside  a repeat of a key pressed inside: a hold
--                 heldBefore    a repeat of a key held from before: nothing
--                 hands         a key of the same hand: a tap
--                 holdKeys      a key not in the list: a tap
--                 holdAfterTap  pressed again within holdAfterTap ms of its
--                               tap's release: a hold (a capital after a space)
--                 decide        "press": a hold
--   other release inWord        pressed within inWord ms of a letter's press,
--                               a letter pressed and released inside: a tap
--                               (a roll from a word into the next)
--                 streak        pressed within streak ms of the last press,
--                               a key pressed and released inside: a tap
--                 decide        "release": a key pressed and released
--                               inside, a hold
--   release       afterKey      pressed within afterKey ms of the last press,
--                               the key inside later, still down: a hold
--                 overlap       a key pressed inside down overlap ms: a hold
--                 release       else (a roll): a tap
--   repeat        quickTap      pressed again within quickTap ms of its
--                               tap's release: its tap key, held
--   timer         quickTap      waiting for that repeat: nothing
--                 timeout       held that long undecided: a hold (none without it)

local keyTables = require("tolvane.keys")
local names = require("tolvane.names")
local clock = require("tolvane.clock")
local state = require("tolvane.held")
local actions = require("tolvane.actions")
local rules = require("tolvane.rules")
local wait = require("tolvane.wait")
local mouse = require("tolvane.mouse")
local typed = require("tolvane.typed")

local MOD = clock.MOD
local physical, held = state.physical, state.held
local perform, finish, checked = actions.perform, actions.finish, actions.checked

local dual = {}

dual.hands = require("tolvane.hands")  -- layout name -> {sc = "left" | "right"}

-- The defaults by kind of key, chosen from typing measured both ways through
-- the examples (bench/typing): rolls that must stay taps, and capitals and
-- shortcuts typed in flowing text that must be holds. Letters and ; and the
-- thumb keys (Space repeats when tapped and held) decide at another key's
-- release, or at their own release by the overlap; every other key keeps
-- the rule of a hold at another key's press. The streak and a longer
-- overlap apply when the hold is Ctrl, Alt or Win (dual.defaults.shortcut).
dual.defaults = {
  letter = {decide = "release", quickTap = 150, priorIdle = false, hands = true, overlap = 80, afterKey = 30,
            holdAfterTap = false, streak = false, inWord = false, modifiersInside = false,
            wordIdle = false, sentence = true},
  thumb = {decide = "release", quickTap = 150, priorIdle = false, hands = false, overlap = 100, afterKey = 30,
           holdAfterTap = 150, streak = false, inWord = 150, modifiersInside = false,
           wordIdle = 120, sentence = true},
  other = {decide = "press", quickTap = false, priorIdle = false, hands = false, overlap = false, afterKey = false,
           holdAfterTap = false, streak = false, inWord = false, modifiersInside = true,
           wordIdle = false, sentence = false},
}

-- What changes when the hold is Ctrl, Alt or Win (alone or with other keys):
-- these come before shortcuts, where a false hold runs a command (Ctrl+W
-- closes a tab), while Shift comes inside words and sentences, and a layer
-- right after typing. A streak of 200 ms, an overlap of 120 ms and an
-- afterKey of 15 ms cut the false holds of Ctrl, Alt and Win in rolls to a
-- quarter at 80 to 120 WPM (bench/typing, lowercase); the cost is a
-- shortcut typed less than about 100 ms after a word's last key, which
-- comes out as its letters (150 ms and more are as before). The thumb keys
-- follow the letters: the bench has no thumb key for these.
dual.defaults.shortcut = {
  letter = {streak = 200, overlap = 120, afterKey = 15, wordIdle = false, sentence = false},
  thumb = {streak = 200, overlap = 120, afterKey = 15, wordIdle = false, sentence = false},
  other = {},
}

-- The rules that read what was typed before (tolvane.typed) are for a
-- hold of Shift alone: a capital is rare inside a word and likely at a
-- sentence's start, while a layer or a shortcut comes anywhere.
local shiftOnly = {wordIdle = true, sentence = true}
local shifts = {[0x2A] = true, [0x36] = true}
local function holdsShiftAlone(action)
  if type(action) == "table" and getmetatable(action) == nil and #action == 1 then action = action[1] end
  return (type(action) == "string" or type(action) == "number") and shifts[names.lookup(action, 1).sc] or false
end

-- Whether an action holds Ctrl, Alt or Win.
local shortcutModifiers = {[0x1D] = true, [0xE01D] = true, [0x38] = true, [0xE038] = true,
                           [0xE05B] = true, [0xE05C] = true}
local function holdsShortcutModifier(action)
  if type(action) == "string" or type(action) == "number" then
    return shortcutModifiers[names.lookup(action, 1).sc] or false
  end
  if type(action) == "table" and getmetatable(action) == nil then
    for _, key in ipairs(action) do
      if holdsShortcutModifier(key) then return true end
    end
  end
  return false
end

local kinds = {}  -- sc -> "letter" | "thumb"
local letters = {}  -- sc -> true: the keys of a to z
for _, key in ipairs(keyTables.jp) do
  if key.name:match("^%l$") or key.name == "semicolon" then kinds[key.sc] = "letter" end
  if key.name:match("^%l$") then letters[key.sc] = true end
end
for _, sc in ipairs({0x39, 0x7B, 0x79, 0x70}) do kinds[sc] = "thumb" end  -- space, 無変換, 変換, かな

-- The modifiers' own presses do not end a typing streak.
local modifiers = {}
for _, sc in ipairs({0x2A, 0x36, 0x1D, 0xE01D, 0x38, 0xE038, 0xE05B, 0xE05C}) do modifiers[sc] = true end

local decided = {}  -- id -> "hold", "tap" (its tap key held) or "tapped" (its tap sent, the key still down)
local lastPress     -- the time of the last fresh press that counts for a streak
local lastTap       -- {id, time}: the last tap's release, until another key is pressed
local gaps = setmetatable({}, {__mode = "k"})  -- press event -> ms since the last press
local lastPressId   -- the key of that press
local afterLetter = setmetatable({}, {__mode = "k"})  -- press event -> true: the last press was a letter's
local lastRelease   -- the time of the last release of a key other than a modifier
local idles = setmetatable({}, {__mode = "k"})  -- press event -> ms since the last release, 0 with a key down

local function duration(value, what, level)
  if value == false or value == 0 then return false end
  if type(value) ~= "number" or value < 0 then
    error(("a dual-role key's %s is a number of milliseconds, 0 or false for none"):format(what), level)
  end
  return value
end

local known = {tap = true, hold = true, timeout = true, decide = true, quickTap = true,
               priorIdle = true, hands = true, holdKeys = true, overlap = true, afterKey = true,
               holdAfterTap = true, streak = true, inWord = true,
               modifiersInside = true, wordIdle = true, sentence = true}
local durations = {"quickTap", "priorIdle", "overlap", "afterKey", "holdAfterTap", "streak", "inWord", "wordIdle"}

local Dual = {}

function dual.isAction(action) return getmetatable(action) == Dual end

---The action of a key with two roles: tapped it does tap, held it does
---hold; the options decide which (see above and the guide). An option
---given replaces only its own default, which depends on the key that the
---action is given to. An error is reported level levels up.
function dual.action(roles, level)
  if type(roles) ~= "table" then error("a dual-role key takes a table of roles", level) end
  for name in pairs(roles) do
    if not known[name] then error(("a dual-role key has no option %q"):format(tostring(name)), level) end
  end
  if roles.timeout ~= nil and (type(roles.timeout) ~= "number" or roles.timeout <= 0) then
    error("a dual-role key's timeout is a number of milliseconds above 0", level)
  end
  if roles.decide ~= nil and roles.decide ~= "press" and roles.decide ~= "release" and roles.decide ~= "timeout" then
    error("a dual-role key decides at \"press\", \"release\" or \"timeout\", not " .. tostring(roles.decide), level)
  end
  for _, name in ipairs({"hands", "modifiersInside", "sentence"}) do
    if roles[name] ~= nil and type(roles[name]) ~= "boolean" then
      error(("a dual-role key's %s option is true or false"):format(name), level)
    end
  end
  local holdKeys
  if roles.holdKeys ~= nil then
    if type(roles.holdKeys) ~= "table" then error("a dual-role key's holdKeys is a list of keys", level) end
    holdKeys = {}
    for _, k in ipairs(roles.holdKeys) do holdKeys[names.lookup(k, level + 1).sc] = true end
  end
  for _, name in ipairs(durations) do
    if roles[name] ~= nil then duration(roles[name], name, level + 1) end
  end
  mouse.captureButtons()  -- a click decides it
  local tap, holding = roles.tap, roles.hold
  if tap == nil then tap = false end
  if holding == nil then holding = false end
  return setmetatable({roles = roles, tap = checked(tap, level + 1), hold = checked(holding, level + 1),
                       holdKeys = holdKeys, byId = {}}, Dual)
end

-- The rules of a dual-role action on a key: its options, else the defaults
-- of the key's kind.
function dual.rulesFor(action, id)
  local r = action.byId[id]
  if r then return r end
  local kind = kinds[id] or "other"
  local roles, default = action.roles, dual.defaults[kind]
  local shortcut = holdsShortcutModifier(action.hold) and dual.defaults.shortcut[kind] or {}
  local shift = holdsShiftAlone(action.hold)
  local function option(name)
    if roles[name] ~= nil then return roles[name] end
    if shiftOnly[name] and not shift then return false end
    if shortcut[name] ~= nil then return shortcut[name] end
    return default[name]
  end
  r = {tap = action.tap, hold = action.hold, timeout = roles.timeout, decide = option("decide"),
       hands = option("hands"), modifiersInside = option("modifiersInside"), sentence = option("sentence"),
       holdKeys = action.holdKeys}
  for _, name in ipairs(durations) do r[name] = duration(option(name), name, 4) end
  action.byId[id] = r
  return r
end

function dual.undecided()
  local w = wait.active()
  return w ~= nil and w.kind == "dual"
end

---The short form of a remap to a dual-role action:
---tv.dual("space", {tap = "space", hold = "lshift", timeout = 200}) is
---tv.remap{space = tv.dual{tap = "space", hold = "lshift", timeout = 200}}.
function dual.define(key, roles)
  if roles == nil and type(key) == "table" then return dual.action(key, 3) end
  local id = names.lookup(key, 3).sc
  rules.setBase(id, dual.action(roles, 3))
end

-- Whether a key is typed by the same hand as another, in the layout in use.
function dual.sameHand(a, b)
  local sides = dual.hands[names.current()]
  local hand = sides and sides[a]
  return hand ~= nil and hand == sides[b]
end
local sameHand = dual.sameHand

-- A fresh press that went through the rules: the gap since the last press,
-- which a dual-role key's streak rule reads, and the end of a quick tap's
-- chance for every other key. A click ends a typing streak.
function dual.notePress(ev)
  if lastPress then gaps[ev] = (ev.time - lastPress) % MOD end
  local idle = lastRelease and (ev.time - lastRelease) % MOD
  for id in pairs(physical) do
    if not modifiers[id] and id ~= ev.id then idle = 0 end
  end
  idles[ev] = idle
  afterLetter[ev] = letters[lastPressId] or nil
  if mouse.isButton(ev.id) then
    lastPress, lastPressId = nil, nil
  elseif not modifiers[ev.id] then
    lastPress, lastPressId = ev.time, ev.id
  end
  if lastTap and lastTap.id ~= ev.id then lastTap = nil end
end

-- A release that went through the rules: the end of the keys' last stroke.
function dual.noteRelease(ev)
  if not modifiers[ev.id] and not mouse.isButton(ev.id) then lastRelease = ev.time end
end

-- Whether a key pressed at time was tapped within ms before, no key between.
local function tappedWithin(id, time, ms)
  return ms and lastTap and lastTap.id == id and (time - lastTap.time) % MOD < ms
end

-- The earliest press, among the keys pressed inside and still down.
local function firstInside(w)
  local first
  for id, state in pairs(w.data.inside) do
    local at = w.data.pressedAt[id]
    if state == "down" and at and (not first or (at - first) % MOD >= clock.HALF) then first = at end
  end
  return first
end

-- The rules, by moment (tolvane.wait): the first that answers decides.
-- w.data is {rules, inside = {id = "down" | "up"}, pressedAt = {id = time},
-- gap, again, afterTap}: the options in force, the keys pressed inside and
-- when, the ms since the last press before its own, and whether it was
-- tapped just before, within quickTap and holdAfterTap ms.
local byMoment = {
  press = {
    {name = "priorIdle", fn = function(w)
      local r, gap = w.data.rules, w.data.gap
      if r.priorIdle and gap and gap < r.priorIdle then return "tap" end
    end},
  },
  otherPress = {
    {name = "click", fn = function(_, ev)
      if mouse.isButton(ev.id) then return "hold" end
    end},
    {name = "modifiersInside", fn = function(w, ev)  -- a real modifier: kept for the key after it
      if not w.data.rules.modifiersInside and modifiers[ev.id] then return "wait" end
    end},
    {name = "repeatInside", fn = function(w, ev)
      if w.data.inside[ev.id] == "down" then return "hold" end
    end},
    {name = "heldBefore", fn = function(w, ev)  -- a repeat of a key from before
      if not w.data.inside[ev.id] and (physical[ev.id] or held[ev.id]) then return "wait" end
    end},
    {name = "hands", fn = function(w, ev)
      if w.data.rules.hands and sameHand(w.ev.id, ev.id) then return "tap" end
    end},
    {name = "holdKeys", fn = function(w, ev)
      local keys = w.data.rules.holdKeys
      if keys and not keys[ev.id] then return "tap" end
    end},
    {name = "wordIdle", fn = function(w, ev)  -- a capital inside a word is rare
      local r, d = w.data.rules, w.data
      if r.wordIdle and d.context == "word" and d.idle and d.idle < r.wordIdle and letters[ev.id]
          and next(d.pressedAt) == nil then
        return "tap"
      end
    end},
    {name = "holdAfterTap", fn = function(w)
      if w.data.afterTap then return "hold" end
    end},
    {name = "sentence", fn = function(w)  -- a sentence's first letter is a capital
      local d = w.data
      if d.rules.sentence and d.context == "sentence" and not d.shiftDown then return "hold" end
    end},
    {name = "decide", fn = function(w)
      if w.data.rules.decide == "press" then return "hold" end
    end},
  },
  otherRelease = {
    {name = "inWord", fn = function(w, ev)
      local r, gap = w.data.rules, w.data.gap
      if r.inWord and gap and gap < r.inWord and w.data.afterLetter and letters[ev.id]
          and w.data.inside[ev.id] == "down" then
        return "tap"
      end
    end},
    {name = "streak", fn = function(w, ev)
      local r, gap = w.data.rules, w.data.gap
      if r.streak and gap and gap < r.streak and not (r.afterKey and gap < r.afterKey)
          and w.data.inside[ev.id] == "down" then
        return "tap"
      end
    end},
    {name = "decide", fn = function(w, ev)
      if w.data.inside[ev.id] == "down" and w.data.rules.decide == "release" then return "hold" end
    end},
  },
  release = {
    {name = "afterKey", fn = function(w)
      local r, gap, first = w.data.rules, w.data.gap, firstInside(w)
      if r.afterKey and gap and first and gap < r.afterKey and (first - w.ev.time) % MOD > gap then return "hold" end
    end},
    {name = "overlap", fn = function(w, ev)
      local r, first = w.data.rules, firstInside(w)
      if r.overlap and first and (ev.time - first) % MOD >= r.overlap then return "hold" end
    end},
    {name = "release", fn = function() return "tap" end},
  },
  ["repeat"] = {
    {name = "quickTap", fn = function(w)
      if w.data.again then return "tap" end
    end},
  },
  timer = {
    {name = "quickTap", fn = function(w)  -- tapped just before: only its repeat or another key decides
      if w.data.again then return "wait" end
    end},
    {name = "timeout", fn = function() return "hold" end},
  },
}
dual.rules = byMoment

-- What it keeps of a key inside that decided nothing: pressed, then released
-- (pressed again, a key from before is a key pressed inside).
function byMoment.observe(w, ev, moment)
  local inside = w.data.inside
  if modifiers[ev.id] and not w.data.rules.modifiersInside then return end
  if moment == "otherPress" and (inside[ev.id] or not (physical[ev.id] or held[ev.id])) then
    inside[ev.id] = "down"
    w.data.pressedAt[ev.id] = ev.time
  elseif moment == "otherRelease" then
    inside[ev.id] = "up"
  end
end

-- The output of a decision: the hold's press; the tap key held, decided at
-- the press; or a tap, at its own release or at another key's press.
function byMoment.settle(w, outcome, ev, moment)
  local r, id = w.data.rules, w.ev.id
  if outcome == "hold" then
    decided[id] = "hold"
    if r.hold ~= false then state.restore() end
    state.setEntry(id, perform(r.hold, {id = id, sc = id, time = tolv_getTime()}))
  elseif moment == "press" or moment == "repeat" then
    decided[id] = "tap"
    if r.tap ~= false then state.restore() end
    state.setEntry(id, perform(r.tap, w.ev))
  else
    if r.tap ~= false then state.restore() end
    if moment == "release" then
      w.queue[#w.queue] = nil  -- its own release goes with the tap
      state.release(id)
      lastTap = {id = id, time = ev.time}
      finish(perform(r.tap, ev))
    else
      finish(perform(r.tap, ev))
      decided[id] = "tapped"
    end
  end
end

wait.kind("dual", byMoment)

-- The press of a key whose action is dual-role, with the rules for it: a
-- tap at once, or undecided.
function dual.press(ev, r)
  local w = wait.begin("dual", ev, {rules = r, inside = {}, pressedAt = {}, gap = gaps[ev], afterLetter = afterLetter[ev],
                                    again = tappedWithin(ev.id, ev.time, r.quickTap),
                                    afterTap = tappedWithin(ev.id, ev.time, r.holdAfterTap),
                                    context = typed.context(), idle = idles[ev],
                                    shiftDown = physical[0x2A] or physical[0x36] or false})
  if wait.active() == w and r.timeout then wait.setTimer(w, ev.time + r.timeout) end
end

-- A repeat of a decided dual-role key: only a held tap key repeats.
function dual.absorbs(id)
  return decided[id] ~= nil and decided[id] ~= "tap"
end

-- The release of a decided dual-role key; false when it is none.
function dual.release(ev)
  local role = decided[ev.id]
  if not role then return false end
  decided[ev.id] = nil
  if role ~= "hold" then lastTap = {id = ev.id, time = ev.time} end
  local entry = state.release(ev.id)
  if entry then finish(entry) end
  return true
end

return dual
