#!/usr/bin/env python3
"""The typing bench's figures as tables: reads "NAME VALUE" lines (the
output of bench/typing/run, or bench/RESULTS.md) and prints a Markdown table
for each figure of the both-ways bench, a row for each example, corpus and
model, a column for each speed, and whether the row meets its target from
60 to 120 WPM:

    bench/typing/run --part both --part chords | bench/typing/table.py
"""

import re
import sys

TYPING = re.compile(r"^(typing_false_holds_per_10k|typing_false_taps_per_10k|typing_errors_per_10k|"
                    r"typing_delay_ms_p50|typing_delay_ms_p99)_(space-shift|home-row-mods)_([a-z-]+)_([a-z]+)_(\d+)$")
CHORD = re.compile(r"^(chord_after_pause_percent_\d+ms)_(space-shift|home-row-mods)_([a-z]+)_(\d+)$")
# figure -> (at most or at least, the target), for 60 to 120 WPM
TARGETS = {"typing_errors_per_10k": ("<=", 10.0), "chord_after_pause_percent_150ms": (">=", 90.0),
           "chord_after_pause_percent_300ms": (">=", 99.0)}


def read(lines):
    tables = {}  # figure -> {row: {wpm: value}}
    for line in lines:
        parts = line.split()
        if len(parts) != 2:
            continue
        name, value = parts
        m = TYPING.match(name)
        if m:
            figure, row, wpm = m.group(1), (m.group(2), m.group(3), m.group(4)), int(m.group(5))
        else:
            m = CHORD.match(name)
            if not m:
                continue
            figure, row, wpm = m.group(1), (m.group(2), "chords", m.group(3)), int(m.group(4))
        tables.setdefault(figure, {}).setdefault(row, {})[wpm] = float(value)
    return tables


def met(figure, values):
    if figure not in TARGETS:
        return ""
    op, target = TARGETS[figure]
    inside = [v for wpm, v in values.items() if 60 <= wpm <= 120]
    ok = all(v <= target if op == "<=" else v >= target for v in inside)
    return " %s %g: %s |" % ("≤" if op == "<=" else "≥", target, "met" if ok else "not met")


def tables_text(tables):
    out = []
    for figure in sorted(tables):
        rows = tables[figure]
        wpms = sorted(set(w for values in rows.values() for w in values))
        target = " target (60-120 WPM) |" if figure in TARGETS else ""
        out.append("| %s | %s |%s" % (figure, " | ".join("%d WPM" % w for w in wpms), target))
        out.append("|---|" + "---|" * len(wpms) + ("---|" if target else ""))
        for row in sorted(rows):
            values = rows[row]
            cells = " | ".join("%g" % values[w] if w in values else "-" for w in wpms)
            out.append("| %s | %s |%s" % (" ".join(row), cells, met(figure, values)))
        out.append("")
    return "\n".join(out)


if __name__ == "__main__":
    sys.stdout.write(tables_text(read(sys.stdin)))
