---@meta _

-- Tolvane's script functions, for the Lua language server: keep this file
-- beside main.lua (with .luarc.json, which sets the language to Lua 5.1) and
-- open the folder in an editor with the Lua extension, to get completion and
-- type checks for main.lua. The file only describes; Tolvane never runs it.
-- The helper library, require("tolvane"), has its own: tolvane-lib.d.lua.
--
-- Your main.lua defines a global function `main`. Tolvane runs the file once,
-- then calls `main()` again and again, as fast as it returns; a call that
-- raises an error ends the script. Begin `main` with `tolv_waitInput()`,
-- which sleeps until a key comes.
--
-- How the functions read their arguments, all alike:
-- * An integer is read as Lua 5.1's lua_tointeger reads it: a number is
--   truncated toward zero (1.9 reads as 1, -1.9 as -1); a string that reads
--   as a number counts as that number ("20", "0x41"); anything else (nil, a
--   missing argument, a boolean, a table, "abc") reads as 0. A number that
--   is not finite, or out of the signed 64-bit range, reads as -2^63.
-- * A boolean is read as Lua reads a condition: nil, false and a missing
--   argument are false; everything else is true, 0 and "" included.
-- * Surplus arguments are ignored, and no function raises a Lua error.

---The system's multimedia timer: milliseconds since Windows started, from 0
---to 2^32 - 1. It wraps to 0 after 2^32 ms (about 49.7 days), so take the
---difference of two readings modulo 2^32: `(now - then) % 2^32`. The key
---events' times come from the same clock.
---@return integer milliseconds
function tolv_getTime() end

---Suspends the script for the given number of milliseconds (its low 32 bits).
---0, a negative number, nil or a value that is no number returns at once
---without sleeping; fractions are cut off (0.9 does not sleep). While the
---script sleeps, captured keys wait in a ring of 16: a sleep during which
---17 or more key events arrive loses the oldest.
---@param milliseconds integer
function tolv_sleep(milliseconds) end

---The number of captured key events waiting in the input array. Events
---that arrived since the last call are moved into the array first.
---@return integer count
function tolv_inputArray_size() end

---The event at a zero-based index: 0 is the oldest, `tolv_inputArray_size() - 1`
---the newest. The event stays in the array. An index outside the array ends
---the script ("main.lua が正常に実行できません．"), even inside `pcall`.
---@param index integer zero-based; a missing index reads as 0
---@return integer vkCode the virtual-key code
---@return integer scanCode the scan code, with 0xE000 or-ed in for an extended key (0xE01D is the right Ctrl key)
---@return boolean keyUp true for a release, false for a press
---@return integer time when the key event was captured, on the clock of tolv_getTime
---@return integer? character a character that another program typed (VK_PACKET): its UTF-16 unit, with scan code 0; nil for a key
function tolv_inputArray_at(index) end

---What tolv_inputArray_at leaves out of a mouse event at a zero-based index:
---nil for a key; for a mouse button (vkCode 0x01 to 0x06, scanCode 0)
---"button" and the pointer's place when it was pressed or released; for a
---turn of a wheel (vkCode 0, scanCode 0, keyUp false) "wheel" or "hwheel",
---the place and the delta. Mouse events come only while the script captures
---them (tolv_captureMouse, tolv_captureWheel). An index outside the array
---ends the script, as with tolv_inputArray_at.
---@param index integer zero-based; a missing index reads as 0
---@return "button"|"wheel"|"hwheel"|nil kind
---@return integer? x screen pixels; nil for a release that Tolvane made up when capture resumed
---@return integer? y
---@return integer? delta a wheel's turn, 120 a notch: up (wheel) or right (hwheel) positive
function tolv_inputArray_mouse(index) end

---Captures the mouse buttons (true) or lets them pass (false, the start).
---While they are captured, each press and release of a button waits in the
---input array like a key, withheld from the applications; a release whose
---press was captured is captured too. The pointer's moves are never captured.
---@param on? boolean
function tolv_captureMouse(on) end

---Captures the turns of the wheels (true) or lets them pass (false, the
---start), apart from the buttons.
---@param on? boolean
function tolv_captureWheel(on) end

---Turns the wheel: delta 120 a notch, up positive; with horizontal, the
---horizontal wheel, right positive. It goes to the window under the pointer.
---@param delta integer
---@param horizontal? boolean
function tolv_sendMouseWheel(delta, horizontal) end

---Moves the pointer by dx, dy (right and down positive). The system's pointer
---speed and acceleration scale the move, as they do a mouse's.
---@param dx integer
---@param dy integer
function tolv_sendMouseMove(dx, dy) end

---Removes the event at a zero-based index; those behind it move one place
---toward the front. An index outside the array ends the script, as with
---tolv_inputArray_at.
---@param index integer zero-based; a missing index reads as 0
function tolv_inputArray_erase(index) end

---Sends one key press or release by virtual-key code (the low 16 bits of
---code) to the window that has the keyboard focus. A keystroke is two calls:
---`tolv_sendVkCode(0x41)` then `tolv_sendVkCode(0x41, true)`.
---The mouse buttons 0x01 (left), 0x02 (right), 0x04 (middle), 0x05 (X1) and
---0x06 (X2) go out as mouse input, never as a key: where the pointer is, or,
---with x and y, at that place of the screen, the pointer moving there (give a
---captured button's place to send it back where it was made). A button sent
---down is released at a pause, an exit and a failure, as a key is.
---@param code integer the virtual-key code, for example 0x41 for A
---@param up? boolean true for a release; missing, nil or false for a press (0 is true!)
---@param x? integer a mouse button's place: screen pixels, with y
---@param y? integer
function tolv_sendVkCode(code, up, x, y) end

---Sends one key press or release by scan code: the low 8 bits of code, with
---the extended-key flag when any of the bits 0xE000 is set, so that a
---captured event's scanCode can be sent back unchanged.
---@param code integer the scan code, for example 0x1E for A or 0xE01D for the right Ctrl key
---@param up? boolean true for a release; missing, nil or false for a press (0 is true!)
function tolv_sendScanCode(code, up) end

---Sends one UTF-16 code unit (the low 16 bits of code) as a key press or
---release, to type a character whatever the keyboard layout and the IME.
---A character beyond U+FFFF takes two code units (a surrogate pair): send
---the high one first.
---@param code integer the UTF-16 code unit, for example 0x3042 for あ
---@param up? boolean true for a release; missing, nil or false for a press (0 is true!)
function tolv_sendUnicodeCharacter(code, up) end

---Whether the IME of the foreground window is open (Japanese input on).
---Without a foreground window or an IME window it answers false.
---@return boolean open
function tolv_isImeEnabled() end

---Opens the IME of the foreground window (Japanese input on).
function tolv_enableIme() end

---Closes the IME of the foreground window (direct input).
function tolv_disableIme() end

---Waits for the next captured key event. Events that arrived meanwhile are
---moved into the input array first; when the array then holds an event, it
---returns true at once. Otherwise the script sleeps, using no processor time,
---until a key event is captured or `milliseconds` have passed, and returns
---whether the array now holds an event: false only once the limit has passed.
---Without an argument, or with nil, it waits without a limit. Any other value
---is read as tolv_sleep reads it: 0, a negative number, false or a value that
---is no number returns at once; only the low 32 bits count.
---@param milliseconds? integer the longest wait; missing or nil for no limit
---@return boolean arrived whether the input array holds an event
function tolv_waitInput(milliseconds) end

---Tells Tolvane which captured events the script still holds back (a key
---waiting to be decided, and the keys, clicks and turns of the wheel behind
---it), eight values for each: vkCode, scanCode, keyUp and time as
---tolv_inputArray_at gave them, then kind, x, y and delta as
---tolv_inputArray_mouse gave them (nil, nil, nil, nil for a key). The list
---replaces the one told before; no arguments empties it. When a save
---reloads the script, these events go to the new script first, in order,
---ahead of the events still waiting, each as it was captured (a button
---with its place, a wheel's turn with its delta), so that nothing the user
---typed or clicked is lost with the old script. The helper library calls it
---itself. At most 64 are kept; values short of a whole event are ignored.
---@param ... integer|boolean|string|nil vkCode, scanCode, keyUp, time, kind, x, y, delta of each event, oldest first
function tolv_heldBack(...) end

---The program in front and its window's class, as two strings in UTF-8: the
---file name of the foreground window's program, spelled as Windows gives it
---(compare it in lower case: `program:lower() == "notepad.exe"`), and the
---window's class name (`"Notepad"`). nil, nil when there is no foreground
---window or its program cannot be known (a protected process). Tolvane keeps
---the answer up to date as Windows announces each new foreground window, so
---a call asks Windows nothing and costs well under a microsecond.
---@return string? program the program's file name, for example "notepad.exe"
---@return string? class the window's class name, for example "Notepad"
function tolv_getForegroundApp() end

---The IME conversion mode of the foreground window: its IME_CMODE_* bits,
---0 to 2^32 - 1 (0x19 hiragana, 0x1B katakana, 0x10 or 0 half-width
---alphanumeric; the guide lists the bits). nil when no IME window answers:
---no foreground window, no IME, or a window that has not answered within
---200 ms. The mode counts while the IME is open.
---@return integer? mode
function tolv_getImeConversionMode() end

---Sets the IME conversion mode of the foreground window to the low 32 bits of
---`mode` (IME_CMODE_* bits, for example 0x19 for hiragana). It does not open
---the IME: call tolv_enableIme too. Nothing happens when no IME window
---answers within 200 ms.
---@param mode integer the IME_CMODE_* bits
function tolv_setImeConversionMode(mode) end
