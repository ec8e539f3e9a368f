"""The typing bench's measures, pure functions of the timelines and of what
the simulator printed: what a plain keyboard types, the edit distance, each
dual-role press's decision, the chords after a pause and the delays.

Events are (time, "d" or "u", key) with whole milliseconds; at the same
millisecond a release comes before a press (timeline() writes them so)."""

import math
import re

# ----------------------------------------------------------------------------
# What a text field shows: the simulator's --text rules for the keys that the
# bench types (US layout): a character is an entry that Backspace erases; a
# chord or a key by name is one entry that it does not (a plain Enter is
# erasable); Backspace with nothing erasable before it is <Backspace>.

LETTERS = "abcdefghijklmnopqrstuvwxyz"
US_PUNCTUATION = [("minus", "-", "_"), ("equals", "=", "+"), ("lbracket", "[", "{"), ("rbracket", "]", "}"),
                  ("backslash", "\\", "|"), ("semicolon", ";", ":"), ("quote", "'", '"'), ("grave", "`", "~"),
                  ("comma", ",", "<"), ("period", ".", ">"), ("slash", "/", "?")]
US_SHIFTED_DIGITS = ")!@#$%^&*("
NAMED = {"enter": "<Enter>", "backspace": "<Backspace>", "left": "<Left>", "right": "<Right>", "up": "<Up>",
         "down": "<Down>", "f12": "<F12>", "tab": "<Tab>"}
MODIFIER_KEYS = {"lshift": "shift", "rshift": "shift", "lctrl": "ctrl", "rctrl": "ctrl"}


def character(key, shift):
    """The character that a key types on a US keyboard, None for none."""
    if len(key) == 1 and key in LETTERS:
        return key.upper() if shift else key
    if len(key) == 1 and key.isdigit():
        return US_SHIFTED_DIGITS[int(key)] if shift else key
    if key == "space":
        return " "
    for name, plain, shifted in US_PUNCTUATION:
        if name == key:
            return shifted if shift else plain
    return None


def shown(key, mods):
    """What one press of key with the modifiers mods (a set of "shift",
    "ctrl") shows, and whether Backspace erases it."""
    shift, ctrl = "shift" in mods, "ctrl" in mods
    c = character(key, shift)
    if c is not None and not (c == " " and ctrl):
        return ("^" + c, False) if ctrl else (c, True)
    name = NAMED.get(key, "<%s>" % key.capitalize())
    plain = not shift and not ctrl
    return ("^" if ctrl else "") + ("S-" if shift else "") + name, plain and key in ("enter", "tab")


def render(strokes):
    """The entries a text field shows for strokes (key, mods) typed in order."""
    entries, erasable = [], []
    for key, mods in strokes:
        if key == "backspace" and not mods and entries and erasable[-1]:
            entries.pop()
            erasable.pop()
            continue
        entry, can_erase = shown(key, mods)
        entries.append(entry)
        erasable.append(can_erase)
    return entries


def plain_keyboard(events):
    """The strokes that a plain keyboard types from events: each press of a
    key other than a modifier, with the modifiers down at that moment. So a
    modifier pressed before a key and released after that key's press, even
    before the key's release, gives the chord: a meant hold."""
    down, strokes = set(), []
    for _, kind, key in sorted(events, key=event_order):
        if key in MODIFIER_KEYS:
            (down.add if kind == "d" else down.discard)(key)
        elif kind == "d":
            strokes.append((key, frozenset(MODIFIER_KEYS[k] for k in down)))
    return strokes


def meant_hold(modifier, key):
    """Whether a modifier down over (press, release) makes the key pressed
    over (press, release) a chord on a plain keyboard."""
    return modifier[0] < key[0] < modifier[1]


def event_order(event):
    return (event[0], 0 if event[1] == "u" else 1)

# ----------------------------------------------------------------------------
# The edit distance


TOKEN = re.compile(r"(?:s-)?(?:M-)?\^?(?:S-)?(?:<[A-Za-z0-9+ ]+>|.)", re.S)


def tokens(text):
    """The entries of a --text line: a chord such as ^s or S-<Enter>, or a
    key by name such as <Enter>, is one."""
    return TOKEN.findall(text)


def edit_distance(a, b):
    """Levenshtein distance of two token lists, bit-parallel (Myers, as
    Hyyrö explains it), one column of b at a time."""
    if not a:
        return len(b)
    m = len(a)
    full = (1 << m) - 1
    top = 1 << (m - 1)
    peq = {}
    for i, c in enumerate(a):
        peq[c] = peq.get(c, 0) | (1 << i)
    pv, mv, score = full, 0, m
    for c in b:
        eq = peq.get(c, 0)
        xv = eq | mv
        xh = (((eq & pv) + pv) ^ pv) | eq
        ph = mv | (~(xh | pv) & full)
        mh = pv & xh
        if ph & top:
            score += 1
        elif mh & top:
            score -= 1
        ph = ((ph << 1) | 1) & full
        mh = (mh << 1) & full
        pv = mh | (~(xv | ph) & full)
        mv = ph & xv
    return score


SEPARATOR = "<F12>"


def chunk_errors(intended, typed):
    """The edit distance of each chunk: intended is a list of token lists,
    typed the --text line, the chunks of both ended by <F12>. When the
    typed line has not as many chunks, the whole is compared at once."""
    pieces = tokens(typed.rstrip("\n"))
    typed_chunks, current = [], []
    for t in pieces:
        if t == SEPARATOR:
            typed_chunks.append(current)
            current = []
        else:
            current.append(t)
    if current:
        typed_chunks.append(current)
    if len(typed_chunks) == len(intended):
        return [edit_distance(i, t) for i, t in zip(intended, typed_chunks)], typed_chunks
    whole = [t for chunk in intended for t in chunk + [SEPARATOR]]
    return [edit_distance(whole, pieces)], None

# ----------------------------------------------------------------------------
# The decisions of the dual-role keys


OUTPUT = re.compile(r"^(\d+) (down|up) scan 0x[0-9a-f]+(?: ext)?  # (\S+)$")


def output_presses(output):
    """{key: [times of its presses sent]} from the simulator's lines."""
    sent = {}
    for line in output.split("\n"):
        m = OUTPUT.match(line)
        if m and m.group(2) == "down":
            sent.setdefault(m.group(3), []).append(int(m.group(1)))
    return sent


def decisions(presses, duals, sent):
    """What each press of a dual-role key became: presses are (time, key,
    meant) with meant "tap" or "hold", duals {key: (tap key, hold key)}, sent
    output_presses(). A press's decision is the first of its tap key's or
    its hold key's presses sent from that press to the key's next press:
    "tap", "hold", or "none" when neither came. Returns (time, key, meant,
    decided) in the order of the presses."""
    by_key = {}
    for p in presses:
        by_key.setdefault(p[1], []).append(p)
    out = []
    for key, mine in by_key.items():
        tap, hold = duals[key]
        taps, holds = sent.get(tap, []), sent.get(hold, [])
        i = j = 0
        for n, (time, _, meant) in enumerate(mine):
            end = mine[n + 1][0] if n + 1 < len(mine) else float("inf")
            while i < len(taps) and taps[i] < time:
                i += 1
            while j < len(holds) and holds[j] < time:
                j += 1
            first_tap = taps[i] if i < len(taps) and taps[i] < end else None
            first_hold = holds[j] if j < len(holds) and holds[j] < end else None
            if first_tap is None and first_hold is None:
                decided = "none"
            elif first_hold is None or (first_tap is not None and first_tap <= first_hold):
                decided = "tap"
            else:
                decided = "hold"
            out.append((time, key, meant, decided))
    out.sort()
    return out


def wrong_decisions(decided):
    """The false holds (a tap meant) and false taps (a hold meant) of
    decisions(); a press that sent neither counts as the wrong one."""
    false_holds = [d for d in decided if d[2] == "tap" and d[3] != "tap"]
    false_taps = [d for d in decided if d[2] == "hold" and d[3] != "hold"]
    return false_holds, false_taps

# ----------------------------------------------------------------------------
# Chords after a pause, and delays


def chords_after_pause(trials, typed_chunks):
    """{pause: percent of its trials typed as meant}: trials are (pause,
    intended tokens), one chunk of the typed line each."""
    right, total = {}, {}
    for n, (pause, intended) in enumerate(trials):
        total[pause] = total.get(pause, 0) + 1
        if typed_chunks is not None and n < len(typed_chunks) and typed_chunks[n] == intended:
            right[pause] = right.get(pause, 0) + 1
    return {pause: 100.0 * right.get(pause, 0) / total[pause] for pause in total}


def delays(presses, sent):
    """From each typed key's press to the press of that key sent out, paired
    in order key by key: the first sent at or after the press and before
    the next press of that key; none when a wrong decision lost it."""
    pressed = {}
    for time, key in presses:
        pressed.setdefault(key, []).append(time)
    found = []
    for key, times in pressed.items():
        out, i = sent.get(key, []), 0
        for j, time in enumerate(times):
            following = times[j + 1] if j + 1 < len(times) else float("inf")
            while i < len(out) and out[i] < time:
                i += 1
            if i < len(out) and out[i] < following:
                found.append(out[i] - time)
                i += 1
    return found


def percentile(values, p):
    values = sorted(values)
    if not values:
        return 0.0
    return float(values[min(len(values) - 1, int(math.ceil(p / 100.0 * len(values))) - 1)])


def timeline(events, press="d"):
    """The events as a timeline of whole milliseconds, in their order; each
    press written press:KEY (r: for a key that repeats when held alone)."""
    out, now = [], 0
    for time, kind, key in sorted(events, key=event_order):
        if time > now:
            out.append("t:%d" % (time - now))
            now = time
        out.append("%s:%s" % (press if kind == "d" else kind, key))
    return "\n".join(out) + "\n"
