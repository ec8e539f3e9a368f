#!/usr/bin/env python3
"""The typing bench: text typed through the dual-role examples in tolvane-sim,
and what a user would see typed compared with what was meant.

    typing.py SIMULATOR EXAMPLES_FOLDER [options]

Both ways: the typist types prose in sentence case and a chat-and-editing
stream (corpora.py) by typing models (typist.py), using the example's own
dual-role keys for every capital and shortcut, so that a dual-role key must
be a tap in a roll and a hold where one is meant. For each example, corpus,
model and speed (40 to 140 WPM) it prints, as "NAME VALUE":

    typing_false_holds_per_10k_EXAMPLE_CORPUS_MODEL_WPM  taps meant, holds decided
    typing_false_taps_per_10k_EXAMPLE_CORPUS_MODEL_WPM   holds meant, taps decided
    typing_errors_per_10k_EXAMPLE_CORPUS_MODEL_WPM       edit distance, meant to typed
    typing_delay_ms_p50_EXAMPLE_CORPUS_MODEL_WPM, _p99_  a key's press to its output
    chord_after_pause_percent_PAUSEms_EXAMPLE_MODEL_WPM  chords right after a word

The first three are per 10,000 meant characters (a chord or a key by name,
such as ^s or S-<Enter>, is one character):
- a press of a dual-role key meant a tap or a hold by the typist: a hold
  when the typist pressed it for a modifier (on a plain keyboard, that
  modifier held over the other key's press); it is decided by the first of
  its tap key's and its hold key's presses that the simulator sent from that
  press to the key's next press (neither: wrong either way);
- the errors are the edit distance between the meant text and what a user
  would see typed (tolvane-sim --text), chunk by chunk;
- the delays run from each typed key's press to the press of that key sent
  out, over the keys that came out;
- the chords after a pause: a word of the prose typed by the model, then,
  PAUSE ms after the release of its last key, the dual-role key pressed for
  Shift+letter (home-row-mods: Shift or Ctrl, half each) with the model's
  lead and release; the share of the trials typed as the word and the chord.

The corpora prose and chat and the models steady and hands are the ones to
tune on; heldout-prose and heldout-chat typed by the model heldout, and the
chords of the model heldout, are held out: other pages, other editing, other
timing. Each timeline is typed by a fixed seed. The lowercase bench's
figures (lowercase.py) come first, as before.

Options choose a part of the runs (--part, --example, --corpus, --model,
--wpm), another library folder (--lib), the worst wrong decisions of each
run, each with its text and the timeline around it to replay in tolvane-sim
(--show N: N false holds and N false taps, the first of each chunk, from the
chunks with the most errors), and the runs' whole timelines (--keep DIR).
"""

import argparse
import concurrent.futures
import multiprocessing
import os
import subprocess
import sys
import tempfile
import zlib

import corpora
import lowercase
import measure
import typist

EXAMPLES = ("space-shift", "home-row-mods")
WPMS = (40, 60, 80, 100, 120, 140)
PAUSES = (100, 150, 200, 300)
SETS = [("prose", "steady"), ("prose", "hands"), ("chat", "steady"), ("chat", "hands"),
        ("heldout-prose", "heldout"), ("heldout-chat", "heldout")]
PARTS = ("lowercase", "both", "chords")

WRAPPER = """-- %s, with the library of %s.
package.path = %s .. "/?.lua;" .. %s .. "/?/init.lua;" .. package.path
dofile(%s)
"""


def lua_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def wrapped(folder, example, lib, body=None):
    """A script that runs the example with the library of lib, or the body
    given (lowercase.TODAY: today's rule) around it."""
    path = os.path.abspath(os.path.join(CONTEXT["examples"], example + ".lua"))
    inner = path
    if body:
        inner = os.path.join(folder, example + "-today-inner.lua")
        with open(inner, "w") as f:
            f.write(body % lua_string(path))
    if not lib:
        return inner
    out = os.path.join(folder, example + ("-today" if body else "") + "-lib.lua")
    with open(out, "w") as f:
        f.write(WRAPPER % (example, lib, lua_string(lib), lua_string(lib), lua_string(inner)))
    return out


def simulate(script, timeline, text, layout="us"):
    args = [CONTEXT["sim"], "--layout", layout] + (["--text"] if text else []) + [script, "-f", "-"]
    run = subprocess.run(args, input=timeline, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(args), run.returncode, run.stderr[:500]))
    return run.stdout


def simulate_both(script, timeline, layout="us"):
    """The --text line and the lines of one timeline, the two runs at once."""
    with concurrent.futures.ThreadPoolExecutor(2) as both:
        text = both.submit(simulate, script, timeline, True, layout)
        lines = both.submit(simulate, script, timeline, False, layout)
        return text.result(), lines.result()


def seed(*parts):
    return zlib.crc32("/".join(str(p) for p in parts).encode())


CONTEXT = {}  # set before the pool starts: the workers inherit it

# ----------------------------------------------------------------------------
# The jobs, each run in a worker; each returns its figures and what it shows


def job_lowercase(language, wpm):
    chunks = CONTEXT["lowercase"][language]
    layout = lowercase.LANGUAGES[language][1]
    events, presses, rolls = lowercase.model(chunks, layout, wpm, wpm * 10 + (1 if language == "en" else 2))
    timeline = lowercase.timeline(events)
    presses = [(round(t), k) for t, k in presses]
    figures = [("typing_rolls_percent_%s_%d" % (language, wpm), "%.1f" % rolls)]
    delays = {}
    for name, script in CONTEXT["lowercase_scripts"].items():
        example, _, today = name.partition("_")
        typed, lines = simulate_both(script, timeline, layout)
        figures.append(("typing_misfires_per_10k_%s_%s_%d%s" % (example, language, wpm, "_today" if today else ""),
                        "%.1f" % lowercase.misfires(chunks, typed, measure.edit_distance)))
        sent = measure.output_presses(lines)
        delays[name] = measure.delays(presses, sent)
    return figures, delays, []


def job_lowercase_chords(name):
    example = name.partition("_")[0]
    events, expected = lowercase.chords(example, 7)
    typed = simulate(CONTEXT["lowercase_scripts"][name], lowercase.timeline(events), True)
    suffix = "_today" if name.endswith("_today") else ""
    return [("chords_intended_percent_%s%s" % (example, suffix),
             "%.1f" % lowercase.chords_right(typed, expected))], {}, []


def check_plain(typed, intended, what):
    """The typist's events on a plain keyboard must type the meant text: the
    model's timing and the meant-hold rule agree."""
    plain = measure.render(measure.plain_keyboard(typed.plain))
    meant = [t for chunk in intended for t in chunk + [measure.SEPARATOR]]
    if plain != meant:
        at = next((i for i, (a, b) in enumerate(zip(plain, meant)) if a != b), min(len(plain), len(meant)))
        raise RuntimeError("%s: on a plain keyboard the typing gives %r, not %r" %
                           (what, "".join(plain[max(0, at - 20):at + 20]), "".join(meant[max(0, at - 20):at + 20])))


def job_both(example, corpus, model, wpm):
    what = "%s %s %s %d WPM" % (example, corpus, model, wpm)
    chunks = CONTEXT["corpora"][corpus]
    intended = [measure.render(chunk) for chunk in chunks]
    typed = typist.type_chunks(chunks, example, typist.MODELS[model], wpm, seed(corpus, model, wpm))
    check_plain(typed, intended, what)
    timeline = measure.timeline(typed.events, "r")
    keep(example, corpus, model, wpm, timeline)
    script = CONTEXT["script"] = CONTEXT["scripts"][example]
    text, lines = simulate_both(script, timeline)
    sent = measure.output_presses(lines)
    errors, typed_chunks = measure.chunk_errors(intended, text)
    decided = measure.decisions(typed.dual_presses, typist.DUALS[example], sent)
    false_holds, false_taps = measure.wrong_decisions(decided)
    chars = sum(len(c) for c in intended)
    per10k = lambda n: "%.1f" % (10000.0 * n / chars)
    delays = measure.delays(typed.presses, sent)
    suffix = "%s_%s_%s_%d" % (example, corpus, model, wpm)
    figures = [("typing_false_holds_per_10k_" + suffix, per10k(len(false_holds))),
               ("typing_false_taps_per_10k_" + suffix, per10k(len(false_taps))),
               ("typing_errors_per_10k_" + suffix, per10k(sum(errors))),
               ("typing_delay_ms_p50_" + suffix, "%.0f" % measure.percentile(delays, 50)),
               ("typing_delay_ms_p99_" + suffix, "%.0f" % measure.percentile(delays, 99))]
    shown = show_wrong(what, worst(false_holds, typed, errors) + worst(false_taps, typed, errors), typed, intended,
                       typed_chunks)
    if CONTEXT["show"]:
        holds = sum(1 for d in decided if d[2] == "hold")
        shown.insert(0, "== %s: %d holds meant, %d decided taps; %d taps meant, %d decided holds" %
                     (what, holds, len(false_taps), len(decided) - holds, len(false_holds)))
    return figures, {}, shown


def job_chords(example, model, wpm):
    what = "%s chords %s %d WPM" % (example, model, wpm)
    corpus = "heldout-prose" if model == "heldout" else "prose"
    trials, typed = typist.type_chords(CONTEXT["words"][corpus], example, typist.MODELS[model], wpm, PAUSES,
                                       CONTEXT["chord_trials"] * len(PAUSES), seed("chords", example, model, wpm))
    intended = [measure.render(strokes) for _, strokes in trials]
    check_plain(typed, intended, what)
    timeline = measure.timeline(typed.events, "r")
    keep(example, "chords", model, wpm, timeline)
    CONTEXT["script"] = CONTEXT["scripts"][example]
    text = simulate(CONTEXT["script"], timeline, True)
    _, typed_chunks = measure.chunk_errors(intended, text)
    percent = measure.chords_after_pause([(p, i) for (p, _), i in zip(trials, intended)], typed_chunks)
    figures = [("chord_after_pause_percent_%dms_%s_%s_%d" % (p, example, model, wpm), "%.1f" % percent[p])
               for p in PAUSES]
    shown = []
    if CONTEXT["show"] and typed_chunks is not None:
        wrong = [n for n, i in enumerate(intended) if typed_chunks[n] != i]
        separators = [0] + typed.separators
        for n in spread(wrong, CONTEXT["show"]):
            shown.append("== %s: after a pause of %d ms, %s came out as %s" %
                         (what, trials[n][0], "".join(intended[n]), "".join(typed_chunks[n])))
            shown += replayed(*around(typed.events, separators[n] + 1, separators[n + 1] - 1))
    return figures, {}, shown


def keep(example, corpus, model, wpm, timeline):
    if CONTEXT["keep"]:
        with open(os.path.join(CONTEXT["keep"], "%s_%s_%s_%d.tl" % (example, corpus, model, wpm)), "w") as f:
            f.write(timeline)


def spread(items, n):
    """n of items, evenly spread."""
    if len(items) <= n:
        return list(items)
    return [items[i * len(items) // n] for i in range(n)]


def worst(wrong, typed, errors):
    """CONTEXT["show"] of the wrong decisions, the first of each chunk, from
    the chunks with the most errors (evenly spread when the chunks of the
    typed text could not be told apart)."""
    n = CONTEXT["show"]
    if not n:
        return []
    if len(errors) != len(typed.separators):
        return spread(sorted(wrong), n)
    first = {}
    for d in sorted(wrong):
        first.setdefault(sum(1 for s in typed.separators if s < d[0]), d)
    ranked = sorted(first, key=lambda chunk: (-errors[chunk], chunk))
    return [first[chunk] for chunk in ranked[:n]]


def show_wrong(what, wrong, typed, intended, typed_chunks):
    """A few wrong decisions, each with the text meant and typed around it and
    the timeline of the keys pressed around it, times relative, as
    tolvane-sim reads it."""
    if not CONTEXT["show"]:
        return []
    out = []
    separators = typed.separators
    for time, key, meant, decided in wrong:
        chunk = sum(1 for s in separators if s < time)
        out.append("== %s: %s meant a %s at %d ms, decided %s" % (what, key, meant, time, decided))
        if chunk < len(intended):
            begun = separators[chunk - 1] if chunk else 0
            done = sum(1 for t, _ in typed.presses if begun < t < time)
            lo = max(0, done - 40)
            out.append("   meant: %s" % "".join(intended[chunk][lo:done + 20]))
            if typed_chunks is not None and chunk < len(typed_chunks):
                out.append("   typed: %s" % "".join(typed_chunks[chunk][lo:done + 20]))
        out += replayed(*around(typed.events, time - 800, time + 500))
    return out


def replayed(start, timeline):
    """A shown timeline, and what the simulator's --trace says of it when it
    has that option."""
    out = ["   timeline (from %d ms): %s" % (start, timeline)]
    if CONTEXT.get("trace") and timeline:
        run = subprocess.run([CONTEXT["sim"], "--layout", "us", "--trace", CONTEXT["script"], timeline],
                             capture_output=True, text=True)
        out += ["   | " + line for line in (run.stdout + run.stderr).rstrip("\n").split("\n")]
    return out


def around(events, start, end):
    """The presses from start to end with their releases, as a timeline from
    the first of them: (its time, the timeline on one line)."""
    chosen, pending = [], {}
    for t, kind, k in sorted(events, key=measure.event_order):
        if kind == "d" and start <= t <= end:
            chosen.append((t, kind, k))
            pending[k] = True
        elif kind == "u" and pending.pop(k, False):
            chosen.append((t, kind, k))
    if not chosen:
        return start, ""
    first = chosen[0][0]
    return first, measure.timeline([(t - first, kind, k) for t, kind, k in chosen], "r").replace("\n", " ").strip()

# ----------------------------------------------------------------------------


JOBS = {"lowercase": job_lowercase, "lowercase_chords": job_lowercase_chords, "both": job_both,
        "chords": job_chords}


def run(job):
    kind, arguments = job
    try:
        return JOBS[kind](*arguments)
    except RuntimeError as e:
        return None, None, ["typing.py: %s" % e]


def main():
    parser = argparse.ArgumentParser(description="the typing bench, both ways")
    parser.add_argument("sim")
    parser.add_argument("examples")
    parser.add_argument("--chars", type=int, default=100000, help="characters of each corpus (default 100,000)")
    parser.add_argument("--example", action="append", choices=EXAMPLES, help="only this example (repeatable)")
    parser.add_argument("--model", action="append", choices=sorted(typist.MODELS), help="only this model")
    parser.add_argument("--corpus", action="append", choices=sorted(set(c for c, _ in SETS)),
                        help="only this corpus")
    parser.add_argument("--wpm", action="append", type=int, help="only this speed")
    parser.add_argument("--part", action="append", choices=PARTS,
                        help="lowercase (the old figures), both (the corpora) or chords (after a pause)")
    parser.add_argument("--lib", help="a folder of the library to use instead of the tree's lua/")
    parser.add_argument("--show", type=int, default=0, metavar="N",
                        help="print on standard error, for each run, N false holds and N false taps from the "
                             "chunks with the most errors, each with its text and timeline")
    parser.add_argument("--keep", metavar="DIR", help="write each run's timeline to DIR")
    parser.add_argument("--jobs", type=int, default=4, help="runs at once (default 4)")
    args = parser.parse_args()
    examples = args.example or list(EXAMPLES)
    wpms = args.wpm or list(WPMS)
    parts = args.part or list(PARTS)
    lib = os.path.abspath(args.lib) if args.lib else None
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    sets = [(c, m) for c, m in SETS if (not args.corpus or c in args.corpus) and (not args.model or m in args.model)]
    models = [m for m in typist.MODELS if not args.model or m in args.model]
    with tempfile.TemporaryDirectory() as folder:
        CONTEXT.update(sim=args.sim, examples=args.examples, show=args.show, keep=args.keep,
                       chord_trials=max(5, min(200, args.chars // 500)))
        CONTEXT["scripts"] = {e: wrapped(folder, e, lib) for e in EXAMPLES}
        CONTEXT["lowercase_scripts"] = {}
        for e in examples:
            CONTEXT["lowercase_scripts"][e] = CONTEXT["scripts"][e]
            CONTEXT["lowercase_scripts"][e + "_today"] = wrapped(folder, e, lib, lowercase.TODAY)
        jobs = []
        if "lowercase" in parts:
            CONTEXT["lowercase"] = {lang: lowercase.prose(lang, args.chars) for lang in lowercase.LANGUAGES}
            for lang, chunks in CONTEXT["lowercase"].items():
                print("typing_chars_%s %d" % (lang, sum(len(c) for c in chunks)), flush=True)
            jobs += [("lowercase", (lang, wpm)) for lang in lowercase.LANGUAGES for wpm in lowercase.WPMS]
            jobs += [("lowercase_chords", (name,)) for name in CONTEXT["lowercase_scripts"]]
        if "both" in parts:
            CONTEXT["corpora"] = {c: corpora.load(c, args.chars) for c in set(c for c, _ in sets)}
            for c in sorted(CONTEXT["corpora"]):
                print("typing_chars_%s %d" % (c, sum(len(measure.render(s)) for s in CONTEXT["corpora"][c])),
                      flush=True)
            jobs += [("both", (e, c, m, w)) for e in examples for c, m in sets for w in wpms]
        if "chords" in parts:
            CONTEXT["words"] = {c: corpora.chord_words(c, 3) for c in ("prose", "heldout-prose")}
            jobs += [("chords", (e, m, w)) for e in examples for m in models for w in wpms]
        failed = False
        delays = {}
        if args.show:
            usage = subprocess.run([args.sim, "--help"], capture_output=True, text=True).stdout
            CONTEXT["trace"] = "--trace" in usage
            print("(each timeline below replays with: %s --layout us --text SCRIPT 'TIMELINE'%s)" %
                  (args.sim, "; after | what --trace says of it" if CONTEXT["trace"] else ""), file=sys.stderr)
        with multiprocessing.get_context("fork").Pool(max(1, args.jobs)) as pool:
            for figures, job_delays, shown in pool.imap(run, jobs):
                for line in shown:
                    print(line, file=sys.stderr, flush=True)
                if figures is None:
                    failed = True
                    continue
                for name, value in figures:
                    print("%s %s" % (name, value), flush=True)
                for name, values in job_delays.items():
                    delays.setdefault(name, []).extend(values)
        for name in delays:
            example, _, today = name.partition("_")
            suffix = "_today" if today else ""
            print("typing_delay_ms_p50_%s%s %.0f" % (example, suffix, measure.percentile(delays[name], 50)))
            print("typing_delay_ms_p99_%s%s %.0f" % (example, suffix, measure.percentile(delays[name], 99)))
        if failed:
            sys.exit(1)


if __name__ == "__main__":
    main()
