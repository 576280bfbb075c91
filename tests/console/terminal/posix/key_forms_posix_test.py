#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every key in every form that common terminals send, typed at a
pseudo-terminal as a student's score: the scores the program stores, as its
table shows them, are those the keys make.

The forms: xterm, VTE, kitty, alacritty, konsole and tmux in normal and
keypad mode; st (Delete CSI P, Insert CSI 4 h, Ctrl+End CSI J); rxvt and
urxvt (CSI 7 ~, CSI n $ with Shift, CSI n ^ with Ctrl, SS3 a-d with Ctrl,
ESC before a key's sequence with Alt); the Linux console (F1-F5 as CSI [ A-E); the keypad's
keys in keypad mode with NumLock off (SS3 t v x r w q y s p n M); the
shell's control and Alt keys.

usage: key_forms_posix_test.py PROGRAM [unittest options]
"""

import re
import unittest

from pty_harness import COLUMNS_TEXT, CSI, ESCAPE, HOME, LEFT, SS3, UP, Session, main

FORGET = CSI + b"18;3~"
KILL_TO_END = b"\x0b"

# Each key and the forms it comes in.
FORMS = {
    "left": [CSI + b"D", SS3 + b"D", SS3 + b"t", b"\x02", CSI + b"1;2D", CSI + b"d"],
    "right": [CSI + b"C", SS3 + b"C", SS3 + b"v", b"\x06", CSI + b"1;2C", CSI + b"c"],
    "up": [CSI + b"A", SS3 + b"A", SS3 + b"x", CSI + b"1;5A", CSI + b"a", SS3 + b"a"],
    "down": [CSI + b"B", SS3 + b"B", SS3 + b"r", CSI + b"b", SS3 + b"b"],
    "home": [CSI + b"H", SS3 + b"H", CSI + b"1~", CSI + b"7~", SS3 + b"w", b"\x01",
             CSI + b"1;2H", CSI + b"7$"],
    "end": [CSI + b"F", SS3 + b"F", CSI + b"4~", CSI + b"8~", SS3 + b"q", b"\x05", CSI + b"8$"],
    "insert": [CSI + b"2~", CSI + b"4h", SS3 + b"p", CSI + b"2$"],
    "delete": [CSI + b"3~", CSI + b"P", SS3 + b"n", CSI + b"3$", CSI + b"3;5~", CSI + b"3^"],
    "word left": [CSI + b"1;5D", CSI + b"1;3D", SS3 + b"d", ESCAPE + b"b", ESCAPE + b"B",
                  ESCAPE + CSI + b"D"],
    "word right": [CSI + b"1;5C", CSI + b"1;3C", SS3 + b"c", ESCAPE + b"f", ESCAPE + CSI + b"C"],
    "page up": [CSI + b"5~", SS3 + b"y", CSI + b"5;5~"],
    "page down": [CSI + b"6~", SS3 + b"s"],
    "delete to the start": [CSI + b"1;5H", CSI + b"7^", CSI + b"1;5~"],
    "delete to the end": [CSI + b"1;5F", CSI + b"8^", CSI + b"4;5~", CSI + b"J", KILL_TO_END],
    "F1": [SS3 + b"P", CSI + b"11~", CSI + b"[A"],
    "F2": [SS3 + b"Q", CSI + b"12~", CSI + b"[B"],
    "F3": [SS3 + b"R", CSI + b"13~", CSI + b"[C"],
    "F4": [SS3 + b"S", CSI + b"14~", CSI + b"[D"],
    "F5": [CSI + b"15~", CSI + b"[E"],
    "F6": [CSI + b"17~"],
    "F7": [CSI + b"18~"],
    "F8": [CSI + b"19~"],
    "F9": [CSI + b"20~"],
    "Alt+F7": [FORGET, ESCAPE + CSI + b"18~"],
    "enter": [b"\r", b"\n", SS3 + b"M"],
    "backspace": [b"\x7f", b"\x08"],
    "word erase": [b"\x17", ESCAPE + b"\x7f", ESCAPE + b"\x08"],
    "kill": [b"\x15"],
    "delete the next word": [ESCAPE + b"d", ESCAPE + b"D"],
    "yank": [b"\x19"],
    "transpose": [b"\x14"],
    "no key": [b"\x00", b"\t", b"\x07", b"\x0e", b"\x0f", b"\x10", b"\x18", b"\x1d", b"\x1e",
               b"\x1f", ESCAPE + b"\x01", CSI + b"21~", CSI + b"E", SS3 + b"u", CSI + b"[F",
               SS3 + b"2P", CSI + b"1;2P"],
}

K = None  # where the key goes

# For each key: the answers typed first (the earlier answers it works on),
# what is typed around it (None: the key), with a line end after unless the
# key ends the answer, and the score stored. Each is chosen so that the key
# ignored, or taken for another, stores something else.
CASES = {
    "left": ([], [b"9", K, b"1"], 19),
    "right": ([], [b"12" + LEFT + LEFT, K, b"3"], 132),
    "up": ([b"456"], [b"5", K], 456),
    "down": ([b"456"], [b"5" + UP, K, b"7"], 57),
    "home": ([], [b"23", K, b"1"], 123),
    "end": ([], [b"23" + HOME, K, b"4"], 234),
    "insert": ([], [b"123" + LEFT + LEFT, K, b"9"], 193),
    "delete": ([], [b"34" + LEFT, K, b"5"], 35),
    "word left": ([], [b"2 3", K, K, b"1"], 12),
    "word right": ([], [b"2 3" + HOME, K, b"1"], 2),
    "page up": ([FORGET + b"456", b"789"], [b"5", K], 456),
    "page down": ([FORGET + b"456", b"789"], [b"5" + UP + UP, K], 789),
    "delete to the start": ([], [b"98" + LEFT, K], 8),
    "delete to the end": ([], [b"98" + LEFT, K], 9),
    "F1": ([b"456"], [K, K], 45),
    "F2": ([b"456"], [K, b"6"], 45),
    "F3": ([b"456"], [b"7", K], 756),
    "F4": ([], [b"123" + HOME, K, b"3"], 3),
    "F5": ([b"456"], [b"5", K], 456),
    "F6": ([], [b"12", K, b"3"], 123),
    "F7": ([b"456"], [b"5", K, b"\r"], 456),
    "F8": ([b"789", b"456"], [b"7", K], 789),
    "F9": ([FORGET + b"456", b"789"], [b"5", K, b"0\r"], 456),
    "Alt+F7": ([b"456"], [K, UP, b"7"], 7),
    "enter": ([], [b"12", K], 12),
    "backspace": ([], [b"19", K, b"2"], 12),
    "word erase": ([], [b"1 23", K, b"4"], 1),
    "kill": ([], [b"99", K, b"5"], 5),
    "delete the next word": ([], [b"1 23" + HOME, K], 23),
    "yank": ([], [b"12" + HOME + KILL_TO_END + b"3", K], 312),
    "transpose": ([], [b"12", K], 21),
    "no key": ([], [b"1", K, b"2"], 12),
}

# Keys that end the answer themselves.
ENDING = {"enter", "F7"}

SCORES_PER_PASS = 25
STORED = re.compile(rb"Here are the scores that you have stored in your array\.(.*?)"
                    rb"Here are the score statistics", re.S)
SEQUENCE = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\a]*\a|[78])")


def typings():
    """Each key's form, with what it is typed in, as (name, form, answers
    typed first, keys typed, score)."""
    for name, forms in FORMS.items():
        before, parts, score = CASES[name]
        for form in forms:
            keys = b"".join(form if part is K else part for part in parts)
            if name not in ENDING:
                keys += b"\r"
            yield name, form, before, keys, score


class KeyForms(unittest.TestCase):
    def test_every_form_of_every_key(self):
        cases = list(typings())
        s = Session(rows=24)
        self.addCleanup(s.close)
        s.wait_for_text(COLUMNS_TEXT.rstrip())
        s.type(b"8\r")
        passes = 0
        while cases:
            passes += 1
            s.wait_for(lambda: s.raw.count(b"maximum possible student score") >= passes,
                       "the maximum's question")
            s.type(b"1000\r")
            typed = []   # what each score was typed by
            stored = []  # the scores it should store
            asked = 1
            while cases and len(stored) < SCORES_PER_PASS:
                name, form, before, keys, score = cases.pop(0)
                for answer in [answer + b"\r" for answer in before] + [keys]:
                    question = b"student #%d:" % asked
                    s.wait_for(lambda: question in s.raw, "question %d" % asked)
                    s.type(answer)
                    asked += 1
                for answer in before:
                    typed.append("the answer before %s" % name)
                    stored.append(int(answer.replace(FORGET, b"")))
                typed.append("%s as %r" % (name, form))
                stored.append(score)
            s.wait_for(lambda: b"student #%d:" % asked in s.raw, "question %d" % asked)
            s.type(b"-1\r")
            s.wait_for_text("per line [1-")
            s.type(b"8\r")
            s.wait_for(lambda: len(STORED.findall(s.raw)) >= passes, "the scores stored")
            table = SEQUENCE.sub(b"", STORED.findall(s.raw)[passes - 1]).split(b"]? ")[1]
            shown = [round(float(value)) for value in re.findall(rb"-?\d+\.\d+", table)]
            for i, (by, score) in enumerate(zip(typed, stored)):
                with self.subTest(key=by):
                    self.assertEqual(shown[i] if i < len(shown) else None, score)
            self.assertEqual(len(shown), len(stored))


if __name__ == "__main__":
    main()
