"""The lowercase bench, as it was first written: the manual page of bash(1),
from Debian's packages bash (English) and manpages-ja (Japanese), rendered by
groff; the Japanese turned into romaji by kakasi, as it is typed into an IME.
Its capitals and shifted signs take the real Shift key of the other hand, so
what it measures is the typing that a dual-role key must let through as
taps: rolls. Its figures, for each example under its rules and under the
rule of a hold at another key's press alone (_today):

    typing_misfires_per_10k_EXAMPLE_LANG_WPM[_today]   edit distance per 10,000 characters
    chords_intended_percent_EXAMPLE[_today]            intended chords that came out as chords
    typing_delay_ms_p50_EXAMPLE[_today], ..._p99_...   a typed key's press to its output press
    typing_rolls_percent_LANG_WPM                      presses while the last key is still down
"""

import gzip
import math
import random
import re
import subprocess
import sys

WPMS = (40, 80, 120)
EXAMPLES = ("space-shift", "home-row-mods")
LANGUAGES = {"en": ("/usr/share/man/man1/bash.1.gz", "us"), "ja": ("/usr/share/man/ja/man1/bash.1.gz", "jp")}
CHUNK = 1000          # characters typed between two pauses with an Enter
CHORD_TRIALS = 800    # intended chords for each example
HOLD_MS = 85          # a key's hold, median
HOLD_SIGMA = 0.3
INTERVAL_SIGMA = 0.45  # the time between presses, around 12000 / WPM ms

# ----------------------------------------------------------------------------
# The prose


def render(page):
    with gzip.open(page, "rb") as f:
        source = f.read()
    out = subprocess.run(["groff", "-k", "-Kutf8", "-man", "-Tutf8", "-P-cbou", "-rLL=5000n", "-rHY=0"],
                         input=source, capture_output=True, check=True).stdout
    return out.decode("utf-8", "replace")


def paragraphs(text, japanese):
    """The page's running text: its indented lines of eight words or more (a
    Japanese line: of 20 characters or more, kana among them), mostly words."""
    kept = []
    for line in text.split("\n"):
        line = " ".join(line.split())
        if japanese:
            if len(line) >= 20 and re.search("[\u3041-\u30ff]", line):
                kept.append(line)
        elif len(line.split()) >= 8:
            letters = sum(c.isalpha() or c == " " for c in line)
            if letters >= 0.85 * len(line):
                kept.append(line)
    return kept


def romaji(lines):
    out = subprocess.run(["kakasi", "-Ja", "-Ha", "-Ka", "-Ea", "-ka", "-s", "-iutf8", "-outf8"],
                         input="\n".join(lines).encode("utf-8"), capture_output=True, check=True).stdout
    text = out.decode("utf-8", "replace").replace("^", "-")  # the long vowel mark is typed with -
    return [re.sub(r" +([.,])", r"\1", line) for line in text.split("\n")]


def prose(language, chars):
    page, layout = LANGUAGES[language]
    lines = paragraphs(render(page), language == "ja")
    if language == "ja":
        lines = romaji(lines)
    typable = KEYS[layout]
    text = []
    for line in lines:
        line = " ".join("".join(c for c in line if c in typable).split())
        if len(line) >= 20:
            text.append(line)
    joined = " ".join(text)
    chunks, start = [], 0
    while start < len(joined) and sum(len(c) for c in chunks) < chars:
        end = joined.find(" ", start + CHUNK)
        end = len(joined) if end < 0 else end
        chunks.append(joined[start:end])
        start = end + 1
    if sum(len(c) for c in chunks) < chars:
        sys.exit("typing.py: fewer than %d characters of %s prose in %s" % (chars, language, page))
    return chunks

# ----------------------------------------------------------------------------
# The keyboards: each character's key and whether Shift is held for it


def keyboard(punctuation, shifted_digits):
    keys = {" ": ("space", False)}
    for c in "abcdefghijklmnopqrstuvwxyz":
        keys[c] = (c, False)
        keys[c.upper()] = (c, True)
    for i, c in enumerate("0123456789"):
        keys[c] = (c, False)
        if shifted_digits[i] != " ":
            keys[shifted_digits[i]] = (c, True)
    for name, plain, shifted in punctuation:
        keys.setdefault(plain, (name, False))
        keys.setdefault(shifted, (name, True))
    return keys


KEYS = {
    "us": keyboard([("minus", "-", "_"), ("equals", "=", "+"), ("lbracket", "[", "{"), ("rbracket", "]", "}"),
                    ("backslash", "\\", "|"), ("semicolon", ";", ":"), ("quote", "'", '"'), ("grave", "`", "~"),
                    ("comma", ",", "<"), ("period", ".", ">"), ("slash", "/", "?")], ")!@#$%^&*("),
    "jp": keyboard([("minus", "-", "="), ("caret", "^", "~"), ("at", "@", "`"), ("lbracket", "[", "{"),
                    ("semicolon", ";", "+"), ("colon", ":", "*"), ("rbracket", "]", "}"), ("comma", ",", "<"),
                    ("period", ".", ">"), ("slash", "/", "?"), ("ro", "\\", "_")], ' !"#$%&\'()'),
}
for layout in KEYS.values():
    del layout["^"]  # typed with Shift or not depending on the layout; kept out of the text
    layout.pop("\\", None)

# The hand of each key, as touch typists are taught (the library's table).
HANDS = {}
for row in ("12345", "qwert", "asdfg", "zxcvb", "grave"):
    for k in ([row] if row == "grave" else row):
        HANDS[k] = "left"
for row in ("67890", "yuiop", "hjkl", "nm"):
    for k in row:
        HANDS[k] = "right"
for k in ("minus", "equals", "caret", "yen", "at", "lbracket", "rbracket", "backslash", "semicolon", "quote",
          "colon", "comma", "period", "slash", "ro"):
    HANDS[k] = "right"

# ----------------------------------------------------------------------------
# The typing model


def lognormal(rng, median, sigma):
    return median * math.exp(rng.gauss(0, sigma))


def model(chunks, layout, wpm, seed):
    """Each press follows the last by a log-normal time around 12000 / WPM
    ms (its median; five characters a word), sigma 0.45, and never less than
    5 ms; each key is held a log-normal time around 85 ms, sigma 0.3. A key
    pressed again waits for its own release and 10 ms more. Shifted
    characters take the Shift key of the other hand, held across a run of
    them: pressed 20 to 60 ms before the run's first press (after the press
    before it), released 10 to 40 ms after its last release, and always
    before the next press. Between chunks of about 1000 characters: a pause
    of 2 s, an Enter, a pause of 2 s.
    Returns the events (time, "d" or "u", key), the presses (time, key) and
    the share of presses that came while the last key was still down."""
    rng = random.Random(seed)
    keys = KEYS[layout]
    median = 12000.0 / wpm
    events, presses = [], []
    released = {}  # key -> its last release
    start = 1000.0
    rolls = total = 0
    for chunk in chunks:
        typed = []  # (press, release, key, shift key or None)
        last_press, last_release = start, start
        for c in chunk:
            key, shift = keys[c]
            press = last_press + max(5.0, lognormal(rng, median, INTERVAL_SIGMA))
            press = max(press, released.get(key, 0.0) + 10.0)
            shift_key = ("rshift" if HANDS.get(key) == "left" else "lshift") if shift else None
            release = press + lognormal(rng, HOLD_MS, HOLD_SIGMA)
            if typed and press < last_release:
                rolls += 1
            total += 1
            typed.append((press, release, key, shift_key))
            events += [(press, "d", key), (release, "u", key)]
            presses.append((press, key))
            released[key] = release
            last_press, last_release = press, release
        for i, (press, release, key, shift_key) in enumerate(typed):
            if not shift_key:
                continue
            if i == 0 or typed[i - 1][3] != shift_key:
                before = typed[i - 1][0] if i else start
                events.append((max(before + 2.0, press - rng.uniform(20, 60)), "d", shift_key))
            if i + 1 == len(typed) or typed[i + 1][3] != shift_key:
                up = release + rng.uniform(10, 40)
                if i + 1 < len(typed):
                    up = min(up, typed[i + 1][0] - 3.0)
                up = max(press + 1.0, up)
                events.append((up, "u", shift_key))
                released[shift_key] = up
        start = max(released.values()) + 2000.0
        events += [(start, "d", "enter"), (start + 60.0, "u", "enter")]
        start += 2060.0
    return events, presses, 100.0 * rolls / max(1, total)


def timeline(events):
    """The events as a timeline of whole milliseconds, in their order."""
    events = sorted(events, key=lambda e: (round(e[0]), 0 if e[1] == "u" else 1))
    out, now = [], 0
    for time, kind, key in events:
        ms = int(round(time))
        if ms > now:
            out.append("t:%d" % (ms - now))
            now = ms
        out.append("%s:%s" % (kind, key))
    return "\n".join(out) + "\n"

# ----------------------------------------------------------------------------
# Intended chords


MODIFIERS = {"space-shift": {"space": "shift"},
             "home-row-mods": {"a": "win", "s": "alt", "d": "ctrl", "f": "shift",
                               "j": "shift", "k": "ctrl", "l": "alt", "semicolon": "win"}}
TIMEOUT = {"space-shift": 300, "home-row-mods": 300}


def chord_shown(modifier, letter):
    return {"shift": letter.upper(), "ctrl": "^" + letter, "alt": "M-" + letter, "win": "s-" + letter}[modifier]


def chords(example, seed):
    """After a pause of 400 ms the dual-role key goes down; another key goes
    down 100 to 400 ms later (a key of the same hand: from the timeout plus
    20 ms), is held a log-normal time around 85 ms and released; the
    dual-role key is released 20 to 100 ms after it. An Enter 400 ms later
    ends each trial."""
    rng = random.Random(seed)
    duals = MODIFIERS[example]
    letters = "abcdefghijklmnopqrstuvwxyz"
    events, expected = [], []
    t = 1000.0
    for _ in range(CHORD_TRIALS):
        key = rng.choice(sorted(duals))
        hand = HANDS.get(key)
        same = hand is not None and rng.random() < 0.5
        pool = [c for c in letters if c != key and (hand is None or (HANDS[c] == hand) == same)]
        other = rng.choice(pool)
        early = TIMEOUT[example] + 20 if same else 100
        down = t + 400.0
        other_down = down + rng.uniform(early, 400)
        other_up = other_down + lognormal(rng, HOLD_MS, HOLD_SIGMA)
        up = other_up + rng.uniform(20, 100)
        events += [(down, "d", key), (other_down, "d", other), (other_up, "u", other), (up, "u", key)]
        t = up + 400.0
        events += [(t, "d", "enter"), (t + 60.0, "u", "enter")]
        t += 60.0
        expected.append(chord_shown(duals[key], other))
    return events, expected

TODAY = """-- Today's rule for every dual-role key of the example: a hold at another
-- key's press, with no other rule; the example's own timeout.
local tv = require("tolvane")
local dual = tv.dual
function tv.dual(key, roles)
  roles.decide, roles.quickTap, roles.priorIdle, roles.hands = "press", false, false, false
  return dual(key, roles)
end
dofile(%s)
"""

# ----------------------------------------------------------------------------
# Scores

TOKEN = re.compile(r"<[^>]*>|(?:s-)?(?:M-)?\^?.", re.S)


def misfires(chunks, typed, edit_distance):
    """Wrong characters per 10,000: the edit distance between the text and
    what would be typed, chunk by chunk between the Enters."""
    pieces = typed.rstrip("\n").split("<Enter>")
    if pieces and pieces[-1] == "":
        pieces.pop()
    if len(pieces) == len(chunks):
        distance = sum(edit_distance(TOKEN.findall(c), TOKEN.findall(p)) for c, p in zip(chunks, pieces))
    else:
        distance = edit_distance(TOKEN.findall("<Enter>".join(chunks) + "<Enter>"), TOKEN.findall(typed.rstrip("\n")))
    return 10000.0 * distance / sum(len(c) for c in chunks)


def chords_right(typed, expected):
    pieces = typed.rstrip("\n").split("<Enter>")
    right = sum(1 for i, shown in enumerate(expected) if i < len(pieces) and pieces[i] == shown)
    return 100.0 * right / len(expected)
