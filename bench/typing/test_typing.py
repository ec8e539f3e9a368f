"""The typing bench's own parts on small fixtures: the measures (measure.py)
and the typist (typist.py), and the bench's text rules against the
simulator's when TOLVANE_SIM names it.

    python3 -m unittest test_typing      (from bench/typing/)"""

import os
import random
import subprocess
import unittest

import corpora
import measure
import typist

S, C, N = corpora.SHIFT, corpora.CTRL, corpora.NONE
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def naive_distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (x != y))
    return row[-1]


def events(text):
    """A fixture timeline "d:a@0 u:a@50 ..." as events."""
    out = []
    for item in text.split():
        what, time = item.split("@")
        kind, key = what.split(":")
        out.append((int(time), kind, key))
    return out


class EditDistance(unittest.TestCase):
    def test_cases(self):
        for a, b, distance in [("", "", 0), ("", "ab", 2), ("ab", "", 2), ("abc", "abc", 0), ("abc", "axc", 1),
                               ("kitten", "sitting", 3), ("ab", "ba", 2), ("aaaa", "aa", 2)]:
            self.assertEqual(measure.edit_distance(list(a), list(b)), distance, (a, b))

    def test_long_lists_against_the_plain_table(self):
        # past 64 tokens the bit vectors span several machine words
        rng = random.Random(1)
        for _ in range(20):
            a = [rng.choice("abcS") for _ in range(rng.randint(60, 150))]
            b = list(a)
            for _ in range(rng.randint(0, 12)):
                at = rng.randrange(len(b) + 1)
                rng.choice([lambda: b.insert(at, "x"), lambda: b.pop(min(at, len(b) - 1)),
                            lambda: b.__setitem__(min(at, len(b) - 1), "y")])()
            self.assertEqual(measure.edit_distance(a, b), naive_distance(a, b))

    def test_tokens_of_the_text_line(self):
        self.assertEqual(measure.tokens("aB S-<Enter>^s^<Enter>S-<Left><Backspace>^S"),
                         ["a", "B", " ", "S-<Enter>", "^s", "^<Enter>", "S-<Left>", "<Backspace>", "^S"])

    def test_chunk_errors(self):
        meant = [list("ab"), list("cd")]
        errors, chunks = measure.chunk_errors(meant, "ab<F12>cx<F12>\n")
        self.assertEqual((errors, chunks), ([0, 1], [list("ab"), list("cx")]))
        # a separator lost: the whole is compared at once
        errors, chunks = measure.chunk_errors(meant, "abcd<F12>")
        self.assertEqual((errors, chunks), ([1], None))


class Text(unittest.TestCase):
    def test_render(self):
        cases = [
            ([("a", N), ("backspace", N), ("b", N)], ["b"]),
            ([("backspace", N), ("a", S)], ["<Backspace>", "A"]),
            ([("s", C), ("backspace", N)], ["^s", "<Backspace>"]),       # a chord is not erased
            ([("enter", N), ("backspace", N)], []),                       # a plain Enter is
            ([("enter", S), ("backspace", N)], ["S-<Enter>", "<Backspace>"]),
            ([("left", S), ("enter", C), ("9", S), ("quote", S)], ["S-<Left>", "^<Enter>", "(", '"']),
        ]
        for strokes, shown in cases:
            self.assertEqual(measure.render(strokes), shown, strokes)


class MeantHold(unittest.TestCase):
    def test_plain_keyboard(self):
        cases = [
            ("d:lshift@0 d:a@40 u:a@120 u:lshift@150", [("a", S)]),
            ("d:lshift@0 d:a@40 u:lshift@60 u:a@120", [("a", S)]),     # released inside: still meant
            ("d:lshift@0 u:lshift@40 d:a@40 u:a@120", [("a", N)]),     # released at the press: not
            ("d:a@0 d:lshift@10 u:a@80 u:lshift@90", [("a", N)]),      # pressed after the key
            ("d:lctrl@0 d:s@30 d:d@60 u:lctrl@70 d:f@80", [("s", C), ("d", C), ("f", N)]),
        ]
        for timeline, strokes in cases:
            self.assertEqual(measure.plain_keyboard(events(timeline)), strokes, timeline)

    def test_meant_hold(self):
        for modifier, key, meant in [((0, 150), (40, 120), True), ((0, 60), (40, 120), True),
                                     ((0, 40), (40, 120), False), ((10, 90), (0, 80), False)]:
            self.assertEqual(measure.meant_hold(modifier, key), meant, (modifier, key))


class Decisions(unittest.TestCase):
    duals = {"space": ("space", "lshift")}

    def test_each_press_gets_the_first_output_before_the_next(self):
        presses = [(0, "space", "tap"), (100, "space", "hold"), (400, "space", "hold"), (900, "space", "tap")]
        sent = {"space": [0, 420, 950], "lshift": [300, 430]}
        decided = measure.decisions(presses, self.duals, sent)
        self.assertEqual([d[3] for d in decided], ["tap", "hold", "tap", "tap"])
        false_holds, false_taps = measure.wrong_decisions(decided)
        self.assertEqual((false_holds, [d[0] for d in false_taps]), ([], [400]))

    def test_a_press_that_sent_nothing_is_wrong(self):
        decided = measure.decisions([(0, "space", "tap"), (500, "space", "hold")], self.duals, {"lshift": [600]})
        self.assertEqual([d[3] for d in decided], ["none", "hold"])
        self.assertEqual(len(measure.wrong_decisions(decided)[0]), 1)

    def test_delays_pair_presses_in_order(self):
        found = measure.delays([(0, "a"), (100, "a"), (200, "b")], {"a": [30, 250], "b": [200]})
        self.assertEqual(sorted(found), [0, 30, 150])
        # the second a's output came after a third press: none for it
        self.assertEqual(sorted(measure.delays([(0, "a"), (100, "a"), (200, "a")], {"a": [30, 250]})), [30, 50])

    def test_chords_after_pause(self):
        trials = [(100, ["a", "B"]), (150, ["c", "D"]), (100, ["e", "F"]), (150, ["g", "^h"])]
        typed = [["a", "B"], ["c", "d"], ["e", " ", "f"], ["g", "^h"]]
        self.assertEqual(measure.chords_after_pause(trials, typed), {100: 50.0, 150: 50.0})
        self.assertEqual(measure.chords_after_pause(trials, None), {100: 0.0, 150: 0.0})


class Corpora(unittest.TestCase):
    def test_chat_has_every_edit(self):
        source = ["The quick brown fox jumps over the lazy dog.", "Is it done yet?", "Save the file now."] * 5
        for corpus, rules in corpora.CHAT_RULES.items():
            chunks = corpora.chat_of(source, rules, 3000)
            self.assertGreaterEqual(sum(len(c) for c in chunks), 3000)
            shown = set(t for chunk in chunks for t in measure.render(chunk))
            for entry in ("S-<Enter>", "<Enter>", "^<Enter>", "^s", "^z", "S-<Left>", "S-<Right>", "<Backspace>"):
                self.assertIn(entry, shown, (corpus, entry))
            # each message ends with its Enter, Ctrl+S or the retyped line's Enter
            self.assertTrue(all(chunk[-1] in (("enter", N), ("enter", C), ("s", C)) for chunk in chunks), corpus)
            # a typo put right leaves no trace in the text
            typos = 0
            for chunk in chunks:
                for i in range(1, len(chunk)):
                    if chunk[i] == ("backspace", N) and chunk[i - 1][0] in measure.LETTERS:
                        typos += 1
                        self.assertEqual(measure.render(chunk), measure.render(chunk[:i - 1] + chunk[i + 1:]))
            self.assertGreater(typos, 0, corpus)

    def test_strokes_of_shifted_signs(self):
        self.assertEqual(corpora.strokes_of('A(:"'), [("a", S), ("9", S), ("semicolon", S), ("quote", S)])
        self.assertEqual(measure.render(corpora.strokes_of('A(:"b')), list('A(:"b'))


class Table(unittest.TestCase):
    def test_targets_from_60_to_120(self):
        import table
        lines = ["typing_errors_per_10k_space-shift_prose_hands_%d %s" % (w, v)
                 for w, v in ((40, 50), (60, 3), (120, 10), (140, 80))]
        lines += ["typing_errors_per_10k_home-row-mods_chat_steady_100 10.5",
                  "chord_after_pause_percent_150ms_space-shift_steady_100 90",
                  "chord_after_pause_percent_300ms_space-shift_steady_100 98.5", "typing_chars_prose 100000"]
        text = table.tables_text(table.read(lines))
        self.assertIn("| space-shift prose hands | 50 | 3 | - | 10 | 80 | ≤ 10: met |", text)
        self.assertIn("| home-row-mods chat steady | - | - | 10.5 | - | - | ≤ 10: not met |", text)
        self.assertIn("| space-shift chords steady | 90 | ≥ 90: met |", text)
        self.assertIn("| space-shift chords steady | 98.5 | ≥ 99: not met |", text)


FIXTURE = [corpora.strokes_of("The GNU Bash. ff Fj jF (Kj)") + [("enter", S)] + corpora.strokes_of("ok") +
           [("a", N), ("backspace", N), ("s", C), ("z", C), ("left", S), ("left", S), ("backspace", N),
            ("enter", C)],
           corpora.strokes_of("A  Space")]


class Typist(unittest.TestCase):
    def typed(self, example, model, wpm, seed=1, chunks=FIXTURE * 20):
        return typist.type_chunks(chunks, example, typist.MODELS[model], wpm, seed)

    def test_a_plain_keyboard_types_the_meant_text(self):
        meant = [t for chunk in FIXTURE * 20 for t in measure.render(chunk) + [measure.SEPARATOR]]
        for example in typist.DUALS:
            for model in typist.MODELS:
                for wpm in (40, 140):
                    typed = self.typed(example, model, wpm)
                    self.assertEqual(measure.render(measure.plain_keyboard(typed.plain)), meant,
                                     (example, model, wpm))

    def test_keys_go_down_and_up_in_turn(self):
        # and a key pressed again waits 10 ms after its release
        for example in typist.DUALS:
            for model in typist.MODELS:
                down, up = {}, {}
                for time, kind, key in sorted(self.typed(example, model, 140).events, key=measure.event_order):
                    if kind == "d":
                        self.assertNotIn(key, down, (example, model, time))
                        self.assertGreaterEqual(time, up.get(key, 0) + 10, (example, model, key))
                        down[key] = time
                    else:
                        self.assertLess(down.pop(key), time, (example, model, key))
                        up[key] = time
                self.assertEqual(down, {})

    def test_dual_presses_and_what_they_mean(self):
        typed = typist.type_chunks([corpora.strokes_of("a Bc")], "space-shift", typist.MODELS["steady"], 60, 3)
        self.assertEqual([m for _, _, m in typed.dual_presses], ["tap", "hold"])
        typed = typist.type_chunks([corpora.strokes_of("fA") + [("s", C), ("enter", S)]], "home-row-mods",
                                   typist.MODELS["steady"], 60, 3)
        self.assertEqual([(k, m) for _, k, m in sorted(typed.dual_presses)],
                         [("f", "tap"), ("j", "hold"), ("a", "tap"), ("k", "hold"), ("s", "tap"),
                          ("f", "hold")])

    def modifier_timing(self, model, example):
        """(lead, released before the key's release) of each Shift on
        capitals typed after a space (under space-shift, the same key tapped
        just before), each the last of its chunk: no next key hurries the
        release."""
        typed = typist.type_chunks([corpora.strokes_of(text) for text in ("a B", "c D", "e F", "g H")] * 40,
                                   example, typist.MODELS[model], 60, 5)
        ordered = sorted(typed.events, key=measure.event_order)
        holds = set((t, k) for t, k, m in typed.dual_presses if m == "hold")
        out = []
        for n, (time, kind, key) in enumerate(ordered):
            if kind == "d" and (time, key) in holds:
                press = next(e for e in ordered[n + 1:] if e[1] == "d")
                up = next(t for t, d, k in ordered[n + 1:] if d == "u" and k == key)
                release = next(t for t, d, k in ordered[n + 1:] if d == "u" and k == press[2])
                out.append((press[0] - time, up < release))
        return out

    def test_modifier_timing(self):
        for example in typist.DUALS:
            timing = self.modifier_timing("hands", example)
            self.assertEqual(len(timing), 160, example)
            self.assertTrue(all(40 <= lead <= 160 for lead, _ in timing), (example, min(timing), max(timing)))
            early = sum(e for _, e in timing) / len(timing)
            self.assertTrue(0.04 <= early <= 0.2, (example, early))
            timing = self.modifier_timing("steady", example)
            self.assertTrue(all(20 <= lead <= 60 for lead, _ in timing), (example, min(timing), max(timing)))

    def test_hands_model_cross_hand_sooner(self):
        typed = typist.type_chunks([corpora.strokes_of("the quick brown fox jumps over the lazy dog ") * 30],
                                   "space-shift", typist.MODELS["hands"], 80, 2)
        presses = sorted(typed.presses)
        same, cross = [], []
        for (t0, k0), (t1, k1) in zip(presses, presses[1:]):
            if k0 in typist.HANDS and k1 in typist.HANDS and k0 != k1:
                (same if typist.HANDS[k0] == typist.HANDS[k1] else cross).append(t1 - t0)
        self.assertLess(measure.percentile(cross, 50) * 1.4, measure.percentile(same, 50))


@unittest.skipUnless(os.environ.get("TOLVANE_SIM"), "TOLVANE_SIM names no simulator")
class AgainstTheSimulator(unittest.TestCase):
    def test_plain_typing_through_pass_through_shows_the_meant_text(self):
        typed = typist.type_chunks(FIXTURE * 3, "home-row-mods", typist.MODELS["hands"], 100, 4)
        run = subprocess.run([os.environ["TOLVANE_SIM"], "--layout", "us", "--text",
                              os.path.join(ROOT, "examples", "pass-through.lua"), "-f", "-"],
                             input=measure.timeline(typed.plain), capture_output=True, text=True, check=True)
        meant = [t for chunk in FIXTURE * 3 for t in measure.render(chunk) + [measure.SEPARATOR]]
        self.assertEqual(measure.tokens(run.stdout.rstrip("\n")), meant)


if __name__ == "__main__":
    unittest.main()
