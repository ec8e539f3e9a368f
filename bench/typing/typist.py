"""The typist: strokes (key, mods) turned into key events by a typing model,
with the modifiers on the example's own keys.

A model gives each press's interval and hold and each modifier's lead and
release; MODELS names them:

    steady   as the lowercase bench's: intervals log-normal around 12000/WPM ms
             (sigma 0.45), holds around 85 ms (sigma 0.3); a modifier pressed
             20-60 ms before its first key, released 10-40 ms after its
             last key's release
    hands    a key of the other hand comes sooner (0.75 of the interval) than
             one of the same hand (1.3); now and then (1 press in 300) a
             finger rests on its key for 150-300 ms; a modifier pressed
             40-160 ms before its key and released 10-60 ms after it, or
             (1 in 10) after the key's press but before its release
    heldout  for testing on timing not tuned on: words in bursts (0.8 of the
             interval inside a word, 1.6 after a space), holds around
             100 ms (sigma 0.4), a modifier 30-250 ms before its key, released
             0-120 ms after it or (1 in 5) before its release, a rest 1 press
             in 200

Every time is a whole millisecond. No key is held for 500 ms, the keyboard's
repeat delay (the timelines press keys with r:, so that a key held alone
repeats as on Windows). The typist holds a modifier across a run
of strokes that take the same modifier key and releases it before the next
press; a key pressed again waits for its own release and 10 to 60 ms more.

Under space-shift, Shift is the Space key and Ctrl the real left Ctrl; under
home-row-mods, Shift is F or J and Ctrl D or K, of the other hand than the
key (keys of neither hand, such as Enter and the arrows, count as the right
hand's). The same events on a plain keyboard, the modifier keys as
themselves, give the meant text (measure.plain_keyboard)."""

import collections
import math
import random
import types

HANDS = {}
for _k in list("12345qwertasdfgzxcvb") + ["grave"]:
    HANDS[_k] = "left"
for _k in "67890yuiophjklnm":
    HANDS[_k] = "right"
for _k in ("minus", "equals", "lbracket", "rbracket", "backslash", "semicolon", "quote", "comma", "period",
           "slash", "enter", "backspace", "left", "right", "up", "down"):
    HANDS[_k] = "right"

# The dual-role keys of each example: key -> (tap key, hold key).
DUALS = {
    "space-shift": {"space": ("space", "lshift")},
    "home-row-mods": {"a": ("a", "lwin"), "s": ("s", "lalt"), "d": ("d", "lctrl"), "f": ("f", "lshift"),
                      "j": ("j", "rshift"), "k": ("k", "rctrl"), "l": ("l", "ralt"),
                      "semicolon": ("semicolon", "rwin")},
}


def modifier_key(example, mod, key):
    """The key the typist holds for the modifier mod with key."""
    if example == "space-shift":
        return {"shift": "space", "ctrl": "lctrl"}[mod]
    left = HANDS.get(key) == "left"
    return {"shift": "j" if left else "f", "ctrl": "k" if left else "d"}[mod]


def plain_name(example, key):
    """The modifier that key stands for on a plain keyboard, when held."""
    dual = DUALS[example].get(key)
    return dual[1] if dual else key


def lognormal(rng, median, sigma):
    return median * math.exp(rng.gauss(0, sigma))


# A typing model's parameters (the module's text tells what each does).
Model = collections.namedtuple("Model", "interval_sigma hold_median hold_sigma lead after early rest "
                                        "cross same in_word after_space")


def timing(interval_sigma, hold_median, hold_sigma, lead, after, early, rest, cross=1.0, same=1.0, in_word=1.0,
          after_space=1.0):
    return Model(interval_sigma, hold_median, hold_sigma, lead, after, early, rest, cross, same, in_word,
                 after_space)


def interval(m, rng, wpm, last, key):
    """The time from the press of last to the press of key."""
    median = 12000.0 / wpm
    if last is not None and HANDS.get(last) and HANDS.get(key):
        median *= m.same if HANDS[last] == HANDS[key] else m.cross
    median *= m.after_space if last == "space" else m.in_word
    return max(5, int(round(lognormal(rng, median, m.interval_sigma))))


def hold(m, rng):
    """How long a key is held: now and then a finger resting on it."""
    if m.rest and rng.random() < m.rest:
        return rng.randint(150, 300)
    return min(450, max(15, int(round(lognormal(rng, m.hold_median, m.hold_sigma)))))


MODELS = {
    "steady": timing(0.45, 85, 0.3, lead=(20, 60), after=(10, 40), early=0.0, rest=0.0),
    "hands": timing(0.45, 85, 0.3, lead=(40, 160), after=(10, 60), early=0.1, rest=1 / 300.0, cross=0.75,
                   same=1.3),
    "heldout": timing(0.5, 100, 0.4, lead=(30, 250), after=(0, 120), early=0.2, rest=1 / 200.0, in_word=0.8,
                     after_space=1.6),
}

CHUNK_PAUSE = 1500  # ms before and after the separator that ends a chunk


def new_typed():
    """What the typist did: the events on the example's keys and on a plain
    keyboard, the presses of the dual-role keys with what each meant, the
    presses of the strokes' own keys and those of F12 that end the chunks."""
    return types.SimpleNamespace(events=[], plain=[], dual_presses=[], presses=[], separators=[])


def type_chunks(chunks, example, model, wpm, seed):
    """Types each chunk of strokes, then pauses, taps F12 and pauses."""
    rng = random.Random(seed)
    typed = new_typed()
    duals = DUALS[example]
    free = {}  # key -> the first moment it may be pressed again
    t = 1000
    for chunk in chunks:
        t = type_strokes(chunk, example, model, wpm, rng, typed, free, t, duals)
        t += CHUNK_PAUSE
        add_tap(typed, "f12", t, t + 60, duals, "tap", free)
        typed.separators.append(t)
        t += 60 + CHUNK_PAUSE
    return typed


def ready(free, key, rng):
    """When key may be pressed again: 10 to 60 ms after its release."""
    return free.get(key, 0) + rng.randint(0, 50)


def add_tap(typed, key, down, up, duals, meant, free, plain=None):
    typed.events += [(down, "d", key), (up, "u", key)]
    plain = plain or key
    typed.plain += [(down, "d", plain), (up, "u", plain)]
    if key in duals:
        typed.dual_presses.append((down, key, meant))
    free[key] = up + 10


def type_strokes(strokes, example, model, wpm, rng, typed, free, start, duals):
    """Types strokes from start; returns the moment the last key is up."""
    start += 200  # room for a modifier's lead before the first key
    last_press, last_key = None, None
    held = None  # [modifier key, press, last stroke's press, last stroke's release]
    end = start
    for key, mods in strokes:
        mk = modifier_key(example, sorted(mods)[0], key) if mods else None
        press = start if last_press is None else last_press + interval(model, rng, wpm, last_key, key)
        press = max(press, ready(free, key, rng))
        if held and held[0] != mk:
            press = max(press, held[2] + 3)
            # the modifier's own key pressed next waits for its release
            release_modifier(typed, held, None if key == held[0] else press, model, rng, duals, free, example)
            held = None
            press = max(press, ready(free, key, rng))
        if mk and not held:
            lead = rng.randint(*model.lead)
            down = max(press - lead, ready(free, mk, rng), last_press + 1 if last_press is not None else 0)
            press = max(press, down + lead)
            held = [mk, down, None, None]
        release = press + hold(model, rng)
        add_tap(typed, key, press, release, duals, "tap", free)
        typed.presses.append((press, key))
        if held:
            held[2], held[3] = press, release
        last_press, last_key = press, key
        end = max(end, release)
    if held:
        release_modifier(typed, held, None, model, rng, duals, free, example)
        end = max(end, free[held[0]])
    return end


def release_modifier(typed, held, next_press, model, rng, duals, free, example):
    """The modifier's release: after its last key's release, or now and then
    between that key's press and release; always before the next press, in
    the 30 ms before it when the next key comes too soon."""
    key, down, last_press, last_release = held
    if model.early and rng.random() < model.early and last_release - last_press > 12:
        up = rng.randint(last_press + 5, last_release - 5)
    else:
        up = last_release + rng.randint(*model.after)
    if next_press is not None and up > next_press - 2:  # let go as the next key comes
        up = rng.randint(max(last_press + 1, next_press - 30), next_press - 2)
    up = max(up, last_press + 1)
    add_tap(typed, key, down, up, duals, "hold", free, plain_name(example, key))


def type_chords(words, example, model, wpm, pauses, trials, seed):
    """Chords typed right after a word: the word typed by the model, a pause
    from its last key's release to the modifier key's press, then the chord
    (the modifier's lead and release as the model's), then a pause of 700 ms
    and F12. Under space-shift the chord is Shift+letter; under
    home-row-mods Shift+letter or Ctrl+letter, half each. Returns (pause,
    strokes) for each trial and the typing."""
    rng = random.Random(seed)
    typed = new_typed()
    duals = DUALS[example]
    free = {}
    t = 1000
    out = []
    mods = [frozenset(["shift"])] if example == "space-shift" else [frozenset(["shift"]), frozenset(["ctrl"])]
    for n in range(trials):
        pause = pauses[n % len(pauses)]
        word = words[(n + seed) % len(words)]
        end = type_strokes([(c, frozenset()) for c in word], example, model, wpm, rng, typed, free, t, duals)
        letter = rng.choice("abcdefghijklmnopqrstuvwxyz")
        mod = rng.choice(mods)
        mk = modifier_key(example, sorted(mod)[0], letter)
        down = max(end + pause, ready(free, mk, rng))
        press = max(down + rng.randint(*model.lead), ready(free, letter, rng))
        release = press + hold(model, rng)
        add_tap(typed, letter, press, release, duals, "tap", free)
        typed.presses.append((press, letter))
        release_modifier(typed, [mk, down, press, release], None, model, rng, duals, free, example)
        t = max(free.values()) + 700
        add_tap(typed, "f12", t, t + 60, duals, "tap", free)
        typed.separators.append(t)
        t += 60 + 700
        out.append((pause, [(c, frozenset()) for c in word] + [(letter, mod)]))
    return out, typed
