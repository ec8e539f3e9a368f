---@meta tolvane

-- The helper library lua\tolvane.lua, for the Lua language server: keep this
-- file beside main.lua, with tolvane.d.lua and .luarc.json, to get
-- completion and documentation after `local tv = require("tolvane")`. The
-- file only describes; Tolvane never runs it.

---A key: its name ("a", "space", "lctrl", "muhenkan"; case does not count),
---a group name standing for either key of a pair ("ctrl", "shift", "alt",
---"win"; the left key when sent), or a scan code (0xE000 or-ed in for an
---extended key). The mouse's buttons and the wheel's directions are keys
---too, in every layout: "lbutton", "rbutton", "mbutton", "xbutton1",
---"xbutton2", "wheelup", "wheeldown", "wheelleft", "wheelright".
---@alias tolvane.key string|integer

---What a press becomes: a key (held while the key is held), a list of keys
---(pressed in order, released in reverse), tv.stroke(...) (keys tapped at
---the press and at each repeat), a function (called at the press only),
---false (nothing, the release dropped too), true (the key itself), a layer
---(on while the key is held), tv.without(...), tv.dual{...} (a dual-role
---key), tv.oneShot(...) (a one-shot modifier) or tv.mouseMove(...) (the
---pointer moving while the key is held).
---@alias tolvane.action tolvane.key|tolvane.key[]|fun(ev: tolvane.event)|boolean|tolvane.layer|tolvane.without|tolvane.stroke|tolvane.dualAction|tolvane.oneShot|tolvane.mouseMove

---A condition, checked at each press: a function, held modifiers ("ctrl",
---"ctrl+alt"), or a list of conditions that must all hold.
---@alias tolvane.condition string|fun(ev: tolvane.event): boolean|table

---@class tolvane.event
---@field id integer the key's scan code, or 0x10000 + its virtual key when it came without one
---@field sc integer the scan code, 0xE000 or-ed in for an extended key
---@field vk integer the virtual key
---@field up boolean true for a release
---@field time integer when it was captured, on the clock of tolv_getTime
---@field name string|nil the key's name in the layout, if it has one
---@field isRepeat boolean|nil true for a key repeat: a press of a key already down
---@field x integer|nil a mouse event's place on the screen, in pixels
---@field y integer|nil
---@field delta integer|nil a wheel's turn, 120 a notch, up or right positive
---@field mouse string|nil a mouse event's kind, as tolv_inputArray_mouse gives it: "button", "wheel" or "hwheel"

---@class tolvane.layer
local layer = {}
---Turns the layer on (counted: as often off as on).
function layer:on() end
---Turns the layer off.
function layer:off() end
---@return boolean
function layer:isOn() end

---@class tolvane.without
---@class tolvane.stroke
---@class tolvane.dualAction
---@class tolvane.oneShot
---@class tolvane.mouseMove

---The options of tv.mouseMove: speeds in pixels a second, times in milliseconds.
---@class tolvane.mouseMoveOptions
---@field speed? number the speed at the key's press (default 300)
---@field top? number the speed it reaches (default 1500)
---@field accel? number the time it takes to reach it (default 1000)
---@field every? number the time between two steps (default 15)

---The options of a one-shot modifier (tv.oneShot), in milliseconds.
---@class tolvane.oneShotOptions
---@field within? number released this soon after its press, alone, it arms (default 300)
---@field timeout? number armed this long with no key, it is cancelled (default 2000)

---The roles and rules of a dual-role key (tv.dual); times in milliseconds.
---@class tolvane.dualRoles
---@field tap? tolvane.action what a tap does (default: nothing)
---@field hold? tolvane.action what a hold does (default: nothing)
---@field timeout? number undecided that long, it is a hold; none by default
---@field decide? "press"|"release"|"timeout" what makes it a hold: another key's press, another key's press and release inside, or only the timeout
---@field quickTap? number|false pressed again this soon after its tap's release: its first repeat makes it its tap key, held
---@field holdAfterTap? number|false pressed again this soon after its tap's release: another key's press makes it a hold
---@field overlap? number|false released while a key pressed inside is down, that key down this long: a hold
---@field afterKey? number|false pressed this soon after another key's press, the next key later, and released while that key is down: a hold
---@field inWord? number|false pressed this soon after a letter's press: a letter pressed and released inside makes it a tap
---@field streak? number|false pressed this soon after the last press: a key pressed and released inside makes it a tap
---@field wordIdle? number|false after a small letter, a digit or . , ; ! ? typed, pressed this soon after the last release (or with a key down): a letter pressed inside first makes it a tap (a hold of Shift alone: 120 for thumb keys)
---@field sentence? boolean after Enter or ". ", "? ", "! " typed, the real Shift up: another key's press makes it a hold (a hold of Shift alone: true)
---@field priorIdle? number|false pressed this soon after the last press: a tap at once, holding nothing back (off by default)
---@field hands? boolean a key of the same hand pressed before the timeout makes it a tap
---@field modifiersInside? boolean false: a real Shift, Ctrl, Alt or Win pressed inside decides nothing and is no key inside
---@field holdKeys? tolvane.key[] only these keys make it a hold; any other key pressed inside makes it a tap

---The options of thumb-shift input (tv.thumbShift); times in milliseconds.
---@class tolvane.thumbShiftOptions
---@field left? tolvane.key the left thumb key (default "muhenkan"; "space" is the usual other)
---@field right? tolvane.key the right thumb key (default "henkan")
---@field window? number a character key and a thumb key pressed this close, in either order, are one shifted kana (default 70)
---@field continuous? boolean a thumb held down keeps shifting the character keys after it (default false: one per press)
---@field layout? table<string, (string|false)[]> key name = {alone, with the left thumb, with the right thumb} (default: NICOLA)

---@class tolvane.timer
---@field due integer the clock's reading when it fires
local timer = {}
---Takes the timer back.
function timer.cancel() end

---@class tolvane
---@field keys table<string, {sc: integer, vk: integer}> every key name of the layout
---@field held table<integer, table> the held-key table: for each held key, what its press was sent as
---@field MASK integer the mask key's virtual key, 0xE8
---@field appsNamed {[1]: string, [2]: string|nil}[] the programs and classes given to tv.app, each once: tolvane-sim --check brings them to the front
---@field hands {jp: table<integer, "left"|"right">, us: table<integer, "left"|"right">} the hand of each key by scan code, for each layout: a script may change entries or replace a table
local tv = {}

---Chooses the layout of the key names, "jp" (Japanese 106/109, the default)
---or "us" (US 101/104); returns the layout in use.
---@param name? "jp"|"us"
---@return string layout
function tv.layout(name) end

---@param key tolvane.key
---@return integer scanCode
function tv.sc(key) end

---@param key tolvane.key
---@return integer vkCode
function tv.vk(key) end

---The name of the key with this scan code (and virtual key, to tell capslock
---from eisu), or nil.
---@param sc integer
---@param vk? integer
---@return string|nil
function tv.name(sc, vk) end

---Sends a press of the key, by scan code.
---@param key tolvane.key
function tv.press(key) end

---Sends a release of the key, by scan code.
---@param key tolvane.key
function tv.release(key) end

---Presses the keys in order, then releases them in reverse: tv.tap("lctrl", "c").
---@param ... tolvane.key
function tv.tap(...) end

---Types UTF-8 text as characters, whatever the layout and the IME: each
---UTF-16 code unit as a press and a release, a surrogate pair's high unit
---first. "\n" is the Enter key, "\t" the Tab key, "\r" is left out, and what
---is no UTF-8 types U+FFFD.
---@param text string
function tv.type(text) end

---Sends the mask key: a press and a release of an unassigned virtual key, so
---that a held Alt or Win key counts as used with another key.
function tv.sendMask() end

---From now on, sends the mask key before each release of these keys that
---follows their press with no other key between: no menu bar for a lone Alt,
---no Start menu for a lone Win key.
---@param ... tolvane.key
function tv.maskLone(...) end

---Whether the application has been sent a press of the key and no release.
---@param key tolvane.key
---@return boolean
function tv.isSent(key) end

---Whether the key is held on the keyboard as of the event being handled, that
---event included: in a hook as the event comes, in a rule or an action as it
---is replayed after a dual-role key's decision.
---@param key tolvane.key
---@return boolean
function tv.isDown(key) end

---Whether some held key was sent as this key, even while tv.without keeps it
---released for the application.
---@param key tolvane.key
---@return boolean
function tv.isHeld(key) end

---An action that first releases the modifiers, as far as held keys were sent
---as them, so that the application sees the action without them. restore
---"release" presses them again at the key's release, "next" only before the
---next other key; the default is "release" for keys, "next" for a function.
---@param modifiers string|tolvane.key[] "ctrl", "ctrl+alt", or a list
---@param action tolvane.action
---@param restore? "release"|"next"
---@return tolvane.without
function tv.without(modifiers, action, restore) end

---@class tolvane.rulesOptions
---@field shortcuts? "remap"|"pass" "remap" (the default): the rules apply whatever is held; "pass": while Ctrl, Alt or Win is held (tv.isHeld), each key goes on past them, as the next rule has it or as itself; the modifiers that tv.when's own condition names do not count

---@class tolvane.layerOptions: tolvane.rulesOptions
---@field on? fun() called when the layer turns on (its first holder)
---@field off? fun() called when it turns off (its last holder gone)

---A layer: rules (key name = action) that apply while it is on.
---@param rules table<tolvane.key, tolvane.action>
---@param options? tolvane.layerOptions
---@return tolvane.layer
function tv.layer(rules, options) end

---Rules that always apply, below the layers and tv.when. They apply with
---Ctrl, Alt and Win held too, unless options.shortcuts is "pass".
---@param rules table<tolvane.key, tolvane.action>
---@param options? tolvane.rulesOptions
function tv.remap(rules, options) end

---Rules that apply while the condition holds, checked at each press.
---@param condition tolvane.condition
---@param rules table<tolvane.key, tolvane.action>
---@param options? tolvane.rulesOptions
function tv.when(condition, rules, options) end

---A condition's test.
---@param condition tolvane.condition
---@return fun(ev: tolvane.event): boolean
function tv.condition(condition) end

---A condition that holds when the given one does not.
---@param condition tolvane.condition
---@return fun(ev: tolvane.event): boolean
function tv.unless(condition) end

---A condition: the foreground window belongs to this program (its file name,
---or a list of names; nil for any program) and, when given, has this window
---class (or one of a list); case does not count. tv.app(nil, "UnityWndClass")
---holds for a window of that class in any program.
---@param program? string|string[]
---@param class? string|string[]
---@return fun(ev: tolvane.event): boolean
function tv.app(program, class) end

---The foreground window's program file name and window class, or nil:
---asked again at each call, so always the current answer.
---@return string|nil program
---@return string|nil class
function tv.foregroundApp() end

---A dual-role key: tap when it is tapped, hold while it is held. Until it is
---decided, the events after it wait; then its own output goes first (the tap
---key's press and release, or the hold's press) and they follow, in their
---order and with their own times, through every rule. The rules, by moment,
---each list in this order (tolvane-sim --trace prints the one that decided):
--- - its press: priorIdle, pressed within priorIdle ms of the last press of any
---   key but Shift, Ctrl, Alt and Win: a tap at once (off by default);
--- - another key's press: modifiersInside false, a real Shift, Ctrl, Alt
---   or Win, nothing (and no key inside); a repeat of a key pressed inside, a hold; hands, a
---   key of the same hand (tv.hands), a tap; holdKeys, a key not in the list, a
---   tap; wordIdle, after a word typed, pressed within wordIdle ms of the
---   last release, a letter the first key inside, a tap; holdAfterTap,
---   pressed again within holdAfterTap ms of its tap, a hold; sentence,
---   after Enter or a sentence's end and a space, a hold; decide "press", a
---   hold;
--- - another key's release: inWord, pressed within inWord ms of a letter's
---   press, a letter pressed and released inside, a tap; streak, pressed
---   within streak ms of the last
---   press, a key pressed and released inside, a tap; decide "release", a key
---   pressed and released inside, a hold;
--- - its release: afterKey, pressed within afterKey ms of the last press and
---   the key inside later, that key still down, a hold; overlap, a key
---   pressed inside down for overlap ms, a hold; else a tap;
--- - its repeat: quickTap, pressed again within quickTap ms of its tap, its
---   tap key held (it repeats); else nothing;
--- - the timer: timeout, a hold (never without it; not when quickTap waits
---   for the repeat).
---Defaults: letters and ; decide "release", quickTap 150, hands true,
---overlap 80, afterKey 30, modifiersInside false; Space, 無変換, 変換 and かな
---decide "release", quickTap 150, holdAfterTap 150, overlap 100, afterKey 30,
---inWord 150, modifiersInside false; both a streak of 200 and an overlap of
---120 when the hold is Ctrl, Alt or Win; sentence true when the hold is Shift
---alone, and for thumb keys wordIdle 120; every other key decide "press" and
---no other rule. An option given replaces only its own
---default; false or 0 turns a time rule off.
---Two forms: tv.dual{tap = ..., hold = ...} is the action, for tv.remap, a
---layer, tv.when or tv.run's rule, its defaults those of the key it is given
---to; tv.dual(key, roles) is the short form of tv.remap{[key] = tv.dual(roles)}.
---@overload fun(roles: tolvane.dualRoles): tolvane.dualAction
---@param key tolvane.key
---@param roles tolvane.dualRoles
function tv.dual(key, roles) end

---An action that taps these keys, in order and released in reverse, at the
---key's press and again at each repeat, modifiers included: nothing stays
---held for the keys rolled after it. A key the application already has
---down stays down. tv.stroke("lshift", "semicolon") is ":" on the US layout.
---@param ... tolvane.key
---@return tolvane.stroke
function tv.stroke(...) end

---A one-shot modifier: the modifier, down while the key is held. Tapped
---alone (released within options.within ms, no other key pressed), it arms
---and holds nothing; the next key that is no modifier (Shift, Ctrl, Alt,
---Win) comes with it, until that key's release or the next press: a
---chord's or a combo's output, a dual-role key's tap, an auto-shift key's
---output or counted taps' count when decided; a dual-role key's hold leaves
---it armed. A modifier pressed while armed leaves it armed; another tap
---of it, or options.timeout ms from the release that armed it, cancels it.
---@param key tolvane.key the modifier
---@param options? tolvane.oneShotOptions
---@return tolvane.oneShot
function tv.oneShot(key, options) end

---Text expansion: abbreviation (lower-case letters and digits, typed by
---their keys) typed at the start of a word (after Space, Enter or Tab, or as
---the first thing typed), then a trigger key (default Space), is erased with
---Backspace and text is typed in its place; the trigger key then goes on as
---usual. Backspace takes one letter off what is matched; any other key, or
---a letter typed with a modifier, starts again.
---@param abbreviation string
---@param text string
---@param trigger? tolvane.key|tolvane.key[]
function tv.expand(abbreviation, text, trigger) end

---A leader: returns a function that starts it (give it to tv.onTap, or use
---it as an action). Then keys typed with no modifier held walk the
---sequences, each keys by name separated by spaces ("d t"); a whole
---sequence calls its function or types its text, and its keys send
---nothing. Any other key, or a pause of timeout ms (default 1000) after the
---start or the last key, cancels: the sequence so far is dropped, and that
---key goes on as usual.
---@param sequences table<string, fun(ev: tolvane.event)|string>
---@param timeout? number
---@return fun(ev?: tolvane.event)
function tv.leader(sequences, timeout) end

---An event hook: fn(ev) sees every event, presses, repeats (ev.isRepeat)
---and releases, before every rule, even when tv.off holds; true from it
---takes the event, which then goes no further. Hooks are asked in the order
---they were added. A press taken sends nothing at its release, unless the
---hook sends it; with Alt or Win held it is a press used with them, so no
---menu opens. A hook runs once for each event, when it is captured, also
---while a waiting key holds the events after it back: tv.isDown reads the
---keyboard as of that event, tv.isHeld and tv.isSent what has been sent.
---@param fn fun(ev: tolvane.event): boolean|nil
function tv.hook(fn) end

---Turns every rule off while the condition holds, asked at each press: the
---key is then sent as itself, dual-role keys, layers, chords, taps, leaders
---and expansions included. A key already held is released as its press was
---sent. tv.off(tv.app(nil, "UnityWndClass")).
---@param condition tolvane.condition
function tv.off(condition) end

---Calls fn after the key's release when it was tapped alone: no other key held
---at its press or pressed before its release, released less than within ms
---after its press (no limit without it). The key itself goes on as usual.
---@param key tolvane.key
---@param fn fun(ev: tolvane.event)
---@param within? number
function tv.onTap(key, fn, within) end

---@class tolvane.comboOptions
---@field within? number ms from the first key's press within which every other key is pressed (default 50)
---@field priorIdle? number|false a press less than this many ms after the last press begins no combo (letters and ;: 400; other keys: none)
---@field hands? boolean a press with a key of the same hand held begins no combo (letters and ;: true; other keys: false)

---A combo: the keys pressed together, each within options.within ms of the
---first, in any order, do action (a key, keys to tap, a stroke or a
---function) and nothing else. A combo of letters keeps out of typing by
---the dual-role keys' rules (priorIdle, hands). While its first key waits,
---the events after it are held back.
---@param keys tolvane.key[]
---@param action tolvane.action
---@param options? tolvane.comboOptions
function tv.combo(keys, action, options) end

---@class tolvane.tapsOptions
---@field [integer] tolvane.action the action for that many taps
---@field hold? table<integer, tolvane.action> the action for the key held on that press
---@field within? number a press less than this many ms after the last release counts on; a press held this long is a hold (default 200)
---@field pass? boolean the key goes on as itself at once and the count's action is done besides, at its release; no hold

---Counted taps (a tap dance): the key tapped n times does options[n], held
---on its n-th press options.hold[n]; another key pressed ends the count. A
---count with no action types the key that many times. Unless options.pass,
---the events after its first press are held back until the count is known.
---@param options tolvane.tapsOptions
---@return tolvane.action
function tv.taps(options) end

---@class tolvane.capsWordOptions
---@field idle? number|false ms without a fresh press that end it (default 5000)
---@field ends? tolvane.key[] keys that end it though they would keep it
---@field keeps? tolvane.key[] keys that keep it besides letters, digits, - and _, Backspace and Delete

---Caps word: an action (a function) that turns caps word on, or off when
---it is on. While it is on, letters come with Shift; digits, -, _,
---Backspace, Delete and a modifier's own press keep it; any other key, or
---a key pressed with Ctrl, Alt or Win held, ends it and goes on as itself.
---A dual-role or auto-shift letter comes with Shift when it types itself;
---a chord's or a combo's output is judged as the last key it sends.
---tv.chord({"lshift", "rshift"}, tv.capsWord()).
---@param options? tolvane.capsWordOptions
---@return fun(ev?: tolvane.event)
function tv.capsWord(options) end

---Whether caps word is on.
---@return boolean
function tv.isCapsWord() end

---@class tolvane.autoShiftOptions
---@field threshold? number ms held before the shifted form is typed (default 200)
---@field keys? tolvane.key[] the keys given the action (default: letters and digits)

---Auto shift: each key of options.keys, held options.threshold ms, types
---Shift and itself once, at the threshold; tapped, itself; it never
---repeats. Another key pressed while it waits types it as itself first.
---Returns the action, for other rules (keys = {} gives it to no key).
---@param options? tolvane.autoShiftOptions
---@return tolvane.action
function tv.autoShift(options) end

---A chord: the keys pressed within `within` ms of the first (default 50), in
---any order, do action (a function, or keys to tap) and nothing else.
---@param keys tolvane.key[]
---@param action tolvane.action
---@param within? number
function tv.chord(keys, action, within) end

---Thumb-shift kana input (親指シフト, NICOLA): a character key alone types its
---kana, and with a thumb key pressed with it, in either order, its shifted
---kana; in a character-thumb-character run the thumb goes with the character
---pressed nearer in time. While the IME is open each kana goes out as the
---romaji the IME composes into it; while it is closed, or with Shift, Ctrl,
---Alt or Win held, every key is itself.
---A thumb key tapped alone is itself. Every decision is in the trace
---(tolvane-sim --trace). Once per script.
---@param options? tolvane.thumbShiftOptions
---@return tolvane.thumbShiftOptions # the options in force
function tv.thumbShift(options) end

---Calls fn(due) once ms have passed; main's wait ends then.
---@param ms number
---@param fn fun(due: integer)
---@return tolvane.timer
function tv.after(ms, fn) end

---The clock, in milliseconds (tolv_getTime).
---@return integer
function tv.now() end

---Hands one captured event to the library, as tv.main does for each; the
---timers due by its time fire first. A main of one's own calls it with what
---tolv_inputArray_at gives, then, for a mouse event, what
---tolv_inputArray_mouse gives: a wheel's turn is a press and a release of
---its direction.
---@param vkCode integer
---@param scanCode integer
---@param keyUp boolean
---@param time integer
---@param character integer? a character's UTF-16 unit; it goes on as that character
---@param kind? "button"|"wheel"|"hwheel" a mouse event's
---@param x? integer its place
---@param y? integer
---@param delta? integer a wheel's turn
function tv.handle(vkCode, scanCode, keyUp, time, character, kind, x, y, delta) end

---An action that moves the pointer while its key is held, in the direction
---dx, dy (tv.mouseMove(0, -1) is up, tv.mouseMove(1, 0) right; two such keys
---held move diagonally), starting slowly and reaching a top speed.
---@param dx number
---@param dy number
---@param options? tolvane.mouseMoveOptions
---@return tolvane.mouseMove
function tv.mouseMove(dx, dy, options) end

---Fires the timers that are due (dual-role timeouts, chords' windows,
---one-shot and leader pauses, tv.after) and returns how many milliseconds
---to wait for the next deadline, or nil when there is none: a main of one's
---own begins with tolv_waitInput(tv.tick()).
---@return integer|nil
function tv.tick() end

---One call of main: waits for a key or the next deadline, then handles every
---waiting event and every timer due.
function tv.main() end

---Defines the global main as tv.main. rule, when given, is called for each
---fresh press that nothing else took, and returns an action, or nil for the
---key itself.
---@param rule? fun(ev: tolvane.event): tolvane.action|nil
function tv.run(rule) end

return tv
