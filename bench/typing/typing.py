#!/usr/bin/env python3
"""The typing bench: real prose typed through the dual-role examples in
tolvane-sim, and what a user would see typed compared with the text.

    typing.py SIMULATOR EXAMPLES_FOLDER [--chars N]

Prints one figure a line, "NAME VALUE", for each example, under its new rules
and under today's rule (a hold at another key's press, nothing else), typed
from the same timelines in the same run:

    typing_misfires_per_10k_EXAMPLE_LANG_WPM[_today]   edit distance per 10,000 characters
    chords_intended_percent_EXAMPLE[_today]            intended chords that came out as chords
    typing_delay_ms_p50_EXAMPLE[_today], ..._p99_...   a typed key's press to its output press
    typing_rolls_percent_LANG_WPM                      presses while the last key is still down

The prose is the manual page of bash(1), from Debian's packages bash
(English) and manpages-ja (Japanese), rendered by groff; the Japanese is
turned into romaji by kakasi, as it is typed into an IME. The typing model is
described in bench/RESULTS.md (written by bench/run) and in model() below.
"""

import argparse
import gzip
import math
import os
import random
import re
import subprocess
import sys
import tempfile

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

# ----------------------------------------------------------------------------
# Runs and scores


TOKEN = re.compile(r"<[^>]*>|(?:s-)?(?:M-)?\^?.", re.S)


def tokens(text):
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


def simulate(sim, script, events, layout, text, folder):
    path = os.path.join(folder, "timeline.tl")
    with open(path, "w") as f:
        f.write(timeline(events))
    args = [sim, "--layout", layout] + (["--text"] if text else []) + [script, "-f", path]
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("typing.py: %s failed (%d): %s" % (" ".join(args), run.returncode, run.stderr[:500]))
    return run.stdout


def misfires(chunks, typed):
    """Wrong characters per 10,000: the edit distance between the text and
    what would be typed, chunk by chunk between the Enters."""
    pieces = typed.rstrip("\n").split("<Enter>")
    if pieces and pieces[-1] == "":
        pieces.pop()
    if len(pieces) == len(chunks):
        distance = sum(edit_distance(tokens(c), tokens(p)) for c, p in zip(chunks, pieces))
    else:
        distance = edit_distance(tokens("<Enter>".join(chunks) + "<Enter>"), tokens(typed.rstrip("\n")))
    return 10000.0 * distance / sum(len(c) for c in chunks)


OUTPUT_DOWN = re.compile(r"^(\d+) down scan 0x[0-9a-f]+(?: ext)?  # (\S+)$")


def delays(presses, output):
    """From each typed character's press to the press of its key sent out,
    paired in order key by key: the first sent at or after the press and
    before the next press of that key, none when a misfire lost it. The
    Shift keys and Enter, which the examples pass on, are left out."""
    sent, pressed = {}, {}
    for line in output.split("\n"):
        m = OUTPUT_DOWN.match(line)
        if m:
            sent.setdefault(m.group(2), []).append(int(m.group(1)))
    for time, key in presses:
        pressed.setdefault(key, []).append(round(time))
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


def main():
    parser = argparse.ArgumentParser(description="the typing bench")
    parser.add_argument("sim")
    parser.add_argument("examples")
    parser.add_argument("--chars", type=int, default=100000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        scripts = {}
        for example in EXAMPLES:
            path = os.path.abspath(os.path.join(args.examples, example + ".lua"))
            today = os.path.join(folder, example + "-today.lua")
            with open(today, "w") as f:
                f.write(TODAY % ('"' + path.replace("\\", "\\\\") + '"'))
            scripts[example] = path
            scripts[example + "_today"] = today
        texts = {language: prose(language, args.chars) for language in LANGUAGES}
        for language, chunks in texts.items():
            print("typing_chars_%s %d" % (language, sum(len(c) for c in chunks)), flush=True)
        all_delays = {name: [] for name in scripts}
        for language, chunks in texts.items():
            layout = LANGUAGES[language][1]
            for wpm in WPMS:
                seed = wpm * 10 + (1 if language == "en" else 2)
                events, presses, rolls = model(chunks, layout, wpm, seed)
                print("typing_rolls_percent_%s_%d %.1f" % (language, wpm, rolls), flush=True)
                for name, script in scripts.items():
                    example, _, today = name.partition("_")
                    typed = simulate(args.sim, script, events, layout, True, folder)
                    figure = "typing_misfires_per_10k_%s_%s_%d%s" % (example, language, wpm,
                                                                       "_today" if today else "")
                    print("%s %.1f" % (figure, misfires(chunks, typed)), flush=True)
                    output = simulate(args.sim, script, events, layout, False, folder)
                    all_delays[name] += delays([p for p in presses], output)
        for name, script in scripts.items():
            example, _, today = name.partition("_")
            suffix = "_today" if today else ""
            events, expected = chords(example, 7)
            typed = simulate(args.sim, script, events, "us", True, folder)
            pieces = typed.rstrip("\n").split("<Enter>")
            right = sum(1 for i, shown in enumerate(expected) if i < len(pieces) and pieces[i] == shown)
            print("chords_intended_percent_%s%s %.1f" % (example, suffix, 100.0 * right / len(expected)))
            print("typing_delay_ms_p50_%s%s %.0f" % (example, suffix, percentile(all_delays[name], 50)))
            print("typing_delay_ms_p99_%s%s %.0f" % (example, suffix, percentile(all_delays[name], 99)))


if __name__ == "__main__":
    main()
