"""The typing bench's texts, as strokes (key, mods) in chunks: English prose in
sentence case with its capitals and punctuation, and a chat-and-editing
stream made from its sentences. Each comes from Debian's packages in two
sets: one to tune on, one held out.

    prose          bash(1) (package bash) and the GPL-3 (base-files)
    chat           messages made from the same sentences
    heldout-prose  dpkg(1) (dpkg), apt-get(8) (apt), eight pages of section 7
                   (manpages), the Apache licence 2.0 (base-files)
    heldout-chat   messages made from those sentences, by other rules

Manual pages are rendered by groff, each paragraph on one line; a licence's
paragraphs are its blocks of lines. A paragraph is kept when it has eight
words or more and is mostly letters, then kept to what a US keyboard types
(without < and >, which --text uses for keys by name)."""

import gzip
import random
import re
import subprocess
import sys

import measure

SOURCES = {
    "prose": (["/usr/share/man/man1/bash.1.gz"], ["/usr/share/common-licenses/GPL-3"]),
    "heldout-prose": (["/usr/share/man/man1/dpkg.1.gz", "/usr/share/man/man8/apt-get.8.gz"] +
                      ["/usr/share/man/man7/%s.7.gz" % page for page in
                       ("signal", "pipe", "credentials", "socket", "epoll", "inotify", "capabilities",
                        "namespaces")],
                      ["/usr/share/common-licenses/Apache-2.0"]),
}
PAGES = [path for pages, licences in SOURCES.values() for path in pages + licences]

# Each character's key and whether Shift is held for it.
KEYS = {" ": ("space", False)}
for _c in measure.LETTERS:
    KEYS[_c] = (_c, False)
    KEYS[_c.upper()] = (_c, True)
for _i, _c in enumerate("0123456789"):
    KEYS[_c] = (_c, False)
    KEYS[measure.US_SHIFTED_DIGITS[_i]] = (_c, True)
for _name, _plain, _shifted in measure.US_PUNCTUATION:
    KEYS[_plain] = (_name, False)
    KEYS[_shifted] = (_name, True)
del KEYS["<"], KEYS[">"]

SHIFT, CTRL, NONE = frozenset(["shift"]), frozenset(["ctrl"]), frozenset()


def strokes_of(text):
    return [(KEYS[c][0], SHIFT if KEYS[c][1] else NONE) for c in text]


def render_man(page):
    with gzip.open(page, "rb") as f:
        source = f.read()
    out = subprocess.run(["groff", "-k", "-Kutf8", "-man", "-Tutf8", "-P-cbou", "-rLL=5000n", "-rHY=0"],
                         input=source, capture_output=True, check=True).stdout
    return out.decode("utf-8", "replace").split("\n")


def licence_paragraphs(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [" ".join(block.split()) for block in re.split(r"\n\s*\n", f.read())]


def clean(line):
    line = line.replace("\u2018", "'").replace("\u2019", "'").replace("\u201c", '"').replace("\u201d", '"')
    line = line.replace("\u2010", "-").replace("\u2212", "-").replace("\u2013", "-").replace("\u2014", "-")
    return " ".join("".join(c for c in line if c in KEYS).split())


def paragraphs(corpus):
    pages, licences = SOURCES[corpus]
    lines = [line for page in pages for line in render_man(page)]
    lines += [p for path in licences for p in licence_paragraphs(path)]
    kept = []
    for line in lines:
        line = clean(line)
        if len(line.split()) >= 8 and sum(c.isalpha() or c == " " for c in line) >= 0.85 * len(line):
            kept.append(line)
    return kept


def prose(corpus, chars):
    """Paragraphs of about 1000 characters or less, chars in all: a chunk each."""
    text, total = [], 0
    for p in paragraphs(corpus):
        while p and total < chars:
            piece = p if len(p) <= 1200 else p[:p.rfind(" ", 0, 1000)]
            p = p[len(piece):].strip()
            text.append(piece)
            total += len(piece)
    if total < chars:
        sys.exit("typing.py: fewer than %d characters of %s" % (chars, corpus))
    return [strokes_of(p) for p in text]


def sentences(corpus):
    out = []
    for p in paragraphs(corpus):
        out += [s for s in re.split(r"(?<=[.?!]) +(?=[A-Z])", p) if 3 <= len(s.split()) <= 30]
    return out


# The editing of the chat: how often, per line, each edit comes.
CHAT_RULES = {
    "chat": {"seed": 5, "lines": (1, 3), "ctrl_enter": 0.25, "typo": 0.3, "select": 0.15, "undo": 0.08,
             "save": 0.2},
    "heldout-chat": {"seed": 9, "lines": (1, 4), "ctrl_enter": 0.4, "typo": 0.2, "select": 0.25, "undo": 0.12,
                     "save": 0.1},
}


def chat(corpus, chars):
    """Messages of one to a few lines, each line a sentence or the first part
    of one, the lines joined by Shift+Enter and the message sent by Enter or
    Ctrl+Enter; a message is a chunk. Some lines carry a typo put right by
    Backspace, or a last word selected by Shift+Left (and Shift+Right back
    one, sometimes) and typed again after Backspace; some messages are
    followed by Ctrl+Z and the line retyped, or by Ctrl+S."""
    return chat_of(sentences(corpus.replace("chat", "prose")), CHAT_RULES[corpus], chars)


def chat_of(source, rules, chars):
    """The chat made of the sentences source by rules, chars strokes or more."""
    rng = random.Random(rules["seed"])
    source = list(source)
    rng.shuffle(source)
    chunks, total, n = [], 0, 0
    while total < chars:
        message = []
        for line in range(rng.randint(*rules["lines"])):
            s = source[n % len(source)]
            n += 1
            words = s.split()
            if len(words) > 12 and rng.random() < 0.5:
                s = " ".join(words[:rng.randint(5, 12)])
            if line:
                message.append(("enter", SHIFT))
            message += edited_line(s, rules, rng)
        message.append(("enter", CTRL if rng.random() < rules["ctrl_enter"] else NONE))
        if rng.random() < rules["undo"]:
            message += [("z", CTRL)] + strokes_of(source[n % len(source)].split(".")[0]) + [("enter", NONE)]
            n += 1
        if rng.random() < rules["save"]:
            message.append(("s", CTRL))
        chunks.append(message)
        total += len(message)
    return chunks


def edited_line(s, rules, rng):
    strokes = []
    typo = rng.random() < rules["typo"]
    at = rng.randrange(len(s)) if typo else -1
    for i, c in enumerate(s):
        if i == at and c.isalpha():
            wrong = rng.choice([k for k in measure.LETTERS if k != c.lower()])
            strokes += [(wrong, NONE), ("backspace", NONE)]
        strokes += strokes_of(c)
    words = s.split()
    if rng.random() < rules["select"] and len(words) > 2:
        last = words[-1]
        strokes += [("left", SHIFT)] * len(last)
        if rng.random() < 0.3:
            strokes += [("right", SHIFT), ("left", SHIFT)]
        strokes += [("backspace", NONE)] + strokes_of(last)
    return strokes


def chord_words(corpus, seed):
    """Words of three to eight lowercase letters from the prose, for the
    chords typed after a word."""
    words = [w for p in paragraphs(corpus) for w in p.split() if w.isalpha() and w.islower() and 3 <= len(w) <= 8]
    rng = random.Random(seed)
    rng.shuffle(words)
    return words


def load(corpus, chars):
    if corpus in ("prose", "heldout-prose"):
        return prose(corpus, chars)
    return chat(corpus, chars)
