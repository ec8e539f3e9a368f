#!/usr/bin/env python3
"""The thumb-shift bench: Japanese prose, as kana, typed by a thumb-shift
typist through tv.thumbShift in tolvane-sim, and what the IME would compose
(--text --kana) compared with the kana meant.

    thumbshift.py SIMULATOR ROOT [--kana N] [--seed S]

Prints one figure a line, "NAME VALUE":

    thumbshift_errors_per_1k_RATE   edit distance between the kana meant and
                                    the kana composed, per 1,000 kana, at
                                    RATE kana a minute (60, 120, 180, 240)
    thumbshift_delay_ms_p50, _p99   from each kana's character key press to
                                    the first key of its romaji sent, over
                                    every rate; a kana typed wrong is left out
    thumbshift_lone_thumbs          thumb keys that came out as themselves
                                    (<Henkan>, <Muhenkan>) over every rate:
                                    the typist never taps one alone
    thumbshift_errors_per_1k_example_RATE
                                    the same through examples/thumb-shift.lua
                                    (one kana a thumb press, as the standard
                                    says), the typist holding no thumb across
                                    kana
    thumbshift_kana                 the kana typed at each rate

The prose is the Japanese manual pages of bash, find, grep, tar and make
(manpages-ja), rendered by groff, turned into hiragana by kakasi (kanji and
katakana alike), and kept to the kana and marks of the NICOLA layout; ，．
become 、。, which the layout types on their own keys. The script is
bench/thumbshift/bench.lua: the defaults, continuous shift on, for the
typist holds the thumb across kana now and then.

The typist (model() below): each kana's character key follows the last by a
log-normal time around 60000 / RATE ms (its median), sigma 0.35, at least
40 ms, and is held a log-normal time around 95 ms, sigma 0.3, at least 30 ms.
A shifted kana takes its thumb key some tens of ms from its character key,
either first: the thumb's press is the character's plus a normal offset,
sigma 22 ms, within 50 ms; the two keys overlap, the thumb released up to
30 ms either side of the character's release, at least 15 ms after the
later press. Now and then (three runs in ten) a run of two to four kana of
one thumb takes it held across them, released after the last. A key pressed
again waits for its own release and 10 ms, the kana moved later with it.
Runs of character, thumb, character come of themselves: a thumb pressed
first lies between its kana and the one before. After about 200 kana: 1.5 s,
an Enter, 1.5 s; the Enter ends the IME's composition, and the edit distance
is taken chunk by chunk.
"""

import argparse
import gzip
import math
import os
import random
import re
import subprocess
import sys

RATES = (60, 120, 180, 240)
PAGES = ["/usr/share/man/ja/man1/%s.1.gz" % p for p in ("bash", "find", "grep", "tar", "make")]
CHUNK = 200
THUMBS = {"left": "muhenkan", "right": "henkan"}

# The NICOLA layout, as the library has it (lua/tolvane/kana.lua): key, alone, left, right.
LAYOUT_LUA = "lua/tolvane/kana.lua"


def read_layout(root):
    """{kana: (key, side)} from the library's table: a kana alone first."""
    with open(os.path.join(root, LAYOUT_LUA), encoding="utf-8") as f:
        source = f.read()
    table = source[source.index("kana.nicola = {"):]
    table = table[:table.index("\n}\n")]
    where = {}
    for key, cells in re.findall(r"^  (\w+) = \{(.*)\},$", table, re.M):
        values = [None if c.strip() == "false" else c.strip().strip('"') for c in cells.split(",")]
        for side, kana in zip((None, "left", "right"), values):
            if kana and kana not in where:
                where[kana] = (key, side)
    return where

# ----------------------------------------------------------------------------
# The prose


def render(page):
    with gzip.open(page, "rb") as f:
        source = f.read()
    out = subprocess.run(["groff", "-k", "-Kutf8", "-man", "-Tutf8", "-P-cbou", "-rLL=5000n", "-rHY=0"],
                         input=source, capture_output=True, check=True).stdout
    return out.decode("utf-8", "replace").split("\n")


def hiragana(lines):
    out = subprocess.run(["kakasi", "-JH", "-KH", "-iutf8", "-outf8"], input="\n".join(lines).encode("utf-8"),
                         capture_output=True, check=True).stdout
    return out.decode("utf-8", "replace").split("\n")


def prose(where, count):
    """Runs of kana, each a list of the kana of a line, count kana in all."""
    lines = []
    for page in PAGES:
        for line in render(page):
            line = "".join(line.split())
            if len(line) >= 20 and re.search("[\u3041-\u30ff]", line):
                lines.append(line)
    kana = []
    for line in hiragana(lines):
        line = line.replace("う゛", "ゔ").replace("，", "、").replace("．", "。")
        run = [c for c in line if c in where]
        if len(run) >= 10:
            kana.extend(run)
    if len(kana) < count:
        sys.exit("thumbshift.py: only %d kana in the pages, %d asked" % (len(kana), count))
    return kana[:count]

# ----------------------------------------------------------------------------
# The typist


def lognormal(rng, median, sigma, least):
    return max(least, median * math.exp(rng.gauss(0, sigma)))


def model(kana, where, rate, seed, held_runs=0.3):
    """Key events (time, "d" | "u", key), the chunks of kana meant, and each
    kana's character key press time, in order. held_runs: the share of
    shifted kana that begin a run with the thumb held across it."""
    rng = random.Random(seed)
    events, chunks, presses = [], [], []
    released = {}  # key -> the time of its last release
    t = 1000.0
    for start in range(0, len(kana), CHUNK):
        chunk = kana[start:start + CHUNK]
        chunks.append(chunk)
        i = 0
        while i < len(chunk):
            key, side = where[chunk[i]]
            run = 1
            if side and rng.random() < held_runs:
                longest = rng.choice((2, 3, 4))
                while i + run < len(chunk) and run < longest and where[chunk[i + run]][1] == side:
                    run += 1
            thumb = THUMBS.get(side)
            offset = max(-50.0, min(50.0, rng.gauss(0, 22))) if thumb else 0.0
            # The character's press, later when a key it needs is not yet up.
            t = max(t, released.get(key, -1e9) + 10)
            if thumb:
                t = max(t, released.get(thumb, -1e9) + 10 - offset)
            first = t
            for j in range(run):
                if j:
                    t += lognormal(rng, 60000.0 / rate, 0.35, 40)
                    key = where[chunk[i + j]][0]
                    t = max(t, released.get(key, -1e9) + 10)
                hold = lognormal(rng, 95, 0.3, 30)
                if thumb and j == 0 and offset > 0:
                    hold = max(hold, offset + 15)
                events.append((t, "d", key))
                events.append((t + hold, "u", key))
                released[key] = t + hold
                presses.append(t)
            if thumb:
                down = first + offset
                last_up = released[key]
                up = max(last_up + rng.uniform(-30, 30), max(down, t) + 15)
                events.append((down, "d", thumb))
                events.append((up, "u", thumb))
                released[thumb] = up
            t += lognormal(rng, 60000.0 / rate, 0.35, 40)
            i += run
        t = max(t, max(released.values())) + 1500
        events.append((t, "d", "enter"))
        events.append((t + 60, "u", "enter"))
        t += 1500
    return events, chunks, presses


def timeline(events):
    out, now = ["ime:on"], 0
    order = {"u": 0, "d": 1}
    for time, kind, key in sorted(((int(round(e[0])), e[1], e[2]) for e in events),
                                  key=lambda e: (e[0], order[e[1]])):
        if time > now:
            out.append("t:%d" % (time - now))
            now = time
        out.append("%s:%s" % (kind, key))
    return "\n".join(out) + "\n"

# ----------------------------------------------------------------------------
# What came out


def run_sim(sim, script, tl, text):
    args = [sim] + (["--text", "--kana"] if text else []) + [script, "-f", "-"]
    done = subprocess.run(args, input=tl, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("thumbshift.py: tolvane-sim failed (%d): %s" % (done.returncode, done.stderr[-2000:]))
    return done.stdout


TOKEN = re.compile(r"<[^<>]+>|.")


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        current = [i]
        for j, y in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x != y)))
        previous = current
    return previous[-1]


def errors(chunks, typed):
    """The edit distance, chunk by chunk between the Enters."""
    parts = typed.rstrip("\n").split("<Enter>")
    total = 0
    for i, chunk in enumerate(chunks):
        total += edit_distance(chunk, TOKEN.findall(parts[i]) if i < len(parts) else [])
    return total


LINE = re.compile(r"^(\d+) down scan 0x[0-9a-f]+(?: ext)?  # (\w+)$")
KEY_CHAR = {"minus": "-", "comma": ",", "period": ".", "slash": "/"}


def sent_kana(output, romaji):
    """(time, kana) for each kana sent, from the romaji keys' presses: each
    spelling ends at its vowel or mark, nn at its second n."""
    spelled = {v: k for k, v in romaji.items()}
    out, pending, began = [], "", None
    for line in output.split("\n"):
        m = LINE.match(line)
        if not m or m.group(2) in ("backspace", "enter", "muhenkan", "henkan"):
            if m:
                pending = ""
            continue
        c = KEY_CHAR.get(m.group(2), m.group(2))
        if not pending:
            began = int(m.group(1))
        pending += c
        if pending in spelled and not (pending == "n"):
            out.append((began, spelled[pending]))
            pending = ""
    return out


def delays(meant, presses, sent):
    found, j = [], 0
    for kana, press in zip(meant, presses):
        press = int(round(press))
        k = j
        while k < len(sent) and sent[k][0] < press:
            k += 1
        if k < len(sent) and sent[k][1] == kana:
            found.append(sent[k][0] - press)
            j = k + 1
    return found


def percentile(values, p):
    values = sorted(values)
    if not values:
        return 0.0
    return float(values[min(len(values) - 1, int(math.ceil(p / 100.0 * len(values))) - 1)])


def romaji_table(sim, root):
    """The library's romaji of each kana, asked of the library itself."""
    probe = os.path.join(root, "bench", "thumbshift", "romaji.lua")
    out = run_sim(sim, probe, "t:0", False)
    table = {}
    for line in out.split("\n"):
        if "\t" in line:
            kana, spelled = line.split("\t")
            table[kana] = spelled
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sim")
    parser.add_argument("root")
    parser.add_argument("--kana", type=int, default=20000, help="kana typed at each rate (default 20,000)")
    parser.add_argument("--seed", type=int, default=32)
    args = parser.parse_args()
    where = read_layout(args.root)
    kana = prose(where, args.kana)
    romaji = romaji_table(args.sim, args.root)
    script = os.path.join(args.root, "bench", "thumbshift", "bench.lua")
    example = os.path.join(args.root, "examples", "thumb-shift.lua")
    all_delays, lone = [], 0
    for n, rate in enumerate(RATES):
        events, chunks, presses = model(kana, where, rate, args.seed + n)
        tl = timeline(events)
        typed = run_sim(args.sim, script, tl, True)
        lone += typed.count("<Henkan>") + typed.count("<Muhenkan>")
        print("thumbshift_errors_per_1k_%d %.2f" % (rate, 1000.0 * errors(chunks, typed) / len(kana)))
        meant = [k for chunk in chunks for k in chunk]
        all_delays += delays(meant, presses, sent_kana(run_sim(args.sim, script, tl, False), romaji))
    print("thumbshift_delay_ms_p50 %.0f" % percentile(all_delays, 50))
    print("thumbshift_delay_ms_p99 %.0f" % percentile(all_delays, 99))
    print("thumbshift_lone_thumbs %d" % lone)
    # The example as it is, one kana a thumb press (continuous shift off),
    # typed by the same typist pressing the thumb again for each kana.
    for n, rate in enumerate(RATES):
        events, chunks, presses = model(kana, where, rate, args.seed + n, held_runs=0)
        typed = run_sim(args.sim, example, timeline(events), True)
        print("thumbshift_errors_per_1k_example_%d %.2f" % (rate, 1000.0 * errors(chunks, typed) / len(kana)))
    print("thumbshift_kana %d" % len(kana))


if __name__ == "__main__":
    main()
