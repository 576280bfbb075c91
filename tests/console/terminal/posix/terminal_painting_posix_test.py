#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Cell colours as the screen shows them, on pyte screens that answer the
program's questions as terminals do: one whose erase paints the cursor's
background (as xterm's does), and one like GNU screen, whose erase paints
nothing. Each mode covers the window from the first row written in it to
the bottom, the row with the rejection's bell and tab in front included;
the row being typed stays painted to the edge while it is edited; and the
cursor is where the text left it. Screens like konsole's, whose alternate
screen starts in its own colours, and rxvt-unicode's, which forgets what an
erase painted when the window is resized, stay painted too.

usage: terminal_painting_posix_test.py PROGRAM [unittest options]
"""

import copy
import os
import signal
import time
import unittest
from collections import defaultdict, namedtuple

from pty_harness import (
    COLUMNS_TEXT, CSI, ESCAPE, MAXIMUM_TEXT, SCORE_TEXT, SHADES, TRY_AGAIN_TEXT, main, pyte,
    read_some, set_size, spawn, xterm_environment)
from pyte.screens import Char, StaticDefaultDict  # noqa: E402  pyte is found by the harness

FIRST_SCORE = SCORE_TEXT % 1
F7 = CSI + b"18~"
SHELL_ROW = "$ velmora"

# The modes' backgrounds as pyte names them: the 16 colours and the nearest
# of 256.
SHADES_16, SHADES_256 = ({mode: background for mode, (_, background) in SHADES[depth].items()}
                         for depth in ("16", "256"))


class Replying(pyte.Screen):
    """A screen that sends back what a terminal answers: the device
    attributes and the cursor's place."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.replies = b""

    def write_process_input(self, data):
        self.replies += data.encode()


class Painting(Replying):
    """Erasing paints every cell erased in the cursor's background; pyte
    itself paints only the cells written before in the rows below."""

    def erase_in_display(self, how=0, *args, **kwargs):
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}
        for y in rows.get(how, range(self.lines)):
            for x in range(self.columns):
                self.buffer[y][x] = self.cursor.attrs
        if how in (0, 1):
            self.erase_in_line(how)


class Unpainted(Replying):
    """As GNU screen with its bce option off: what is erased takes the
    terminal's own colours, whatever the cursor's are."""

    def plainly(self, erase, *args, **kwargs):
        attrs = self.cursor.attrs
        self.cursor.attrs = self.default_char
        try:
            erase(self, *args, **kwargs)
        finally:
            self.cursor.attrs = attrs

    def erase_in_line(self, *args, **kwargs):
        self.plainly(pyte.Screen.erase_in_line, *args, **kwargs)

    def erase_in_display(self, *args, **kwargs):
        self.plainly(pyte.Screen.erase_in_display, *args, **kwargs)

    def erase_characters(self, *args, **kwargs):
        self.plainly(pyte.Screen.erase_characters, *args, **kwargs)


class Konsole(Painting):
    """As konsole: erasing paints, and the alternate screen (mode 1049)
    starts in the terminal's own colours; the main screen and the cursor
    come back as they were."""

    kept = None

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.kept is None:
            self.kept = (self.buffer, copy.copy(self.cursor))
            self.buffer = defaultdict(lambda: StaticDefaultDict(self.default_char))
            self.dirty.update(range(self.lines))
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.kept is not None:
            self.buffer, self.cursor = self.kept
            self.kept = None
            self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)


class Erased(namedtuple("Erased", Char._fields)):
    """A cell that an erase painted, with nothing written in it."""


class Rxvt(Painting):
    """As rxvt-unicode: erasing paints, but a row keeps only what was written
    on it when the window is resized: the cells past its last character
    written take the terminal's own colours again. A shrink hides what is
    past the narrower edge and a growth back shows it again, as rxvt lays a
    row out anew in the new width."""

    def erasing(self, erase, *args, **kwargs):
        attrs = self.cursor.attrs
        self.cursor.attrs = Erased(*attrs)
        try:
            erase(self, *args, **kwargs)
        finally:
            self.cursor.attrs = attrs

    def erase_in_line(self, *args, **kwargs):
        self.erasing(Painting.erase_in_line, *args, **kwargs)

    def erase_in_display(self, *args, **kwargs):
        self.erasing(Painting.erase_in_display, *args, **kwargs)

    def resize(self, lines=None, columns=None):
        for line in self.buffer.values():
            written = [x for x, cell in line.items() if not isinstance(cell, Erased)]
            for x in [x for x in line if x > max(written, default=-1)]:
                del line[x]
        # Nothing is cut: the rows keep what is past the edge.
        if columns and columns < self.columns:
            self.columns = columns
        super().resize(lines, columns)

# The terminals: the screen, and the environment the program sees in it.
TERMINALS = {
    "xterm": (Painting, {"TERM": "xterm"}),
    "screen": (Unpainted, {"TERM": "screen", "STY": "1.velmora"}),
}
# Terminals that only some cases play.
KONSOLE = (Konsole, {"TERM": "xterm-256color"})
RXVT = (Rxvt, {"TERM": "rxvt-unicode-256color"})


class Shown:
    """The program on a pseudo-terminal whose output a pyte screen renders,
    a shell's row above it; the screen's replies go back to the program."""

    def __init__(self, terminal, lines=24, columns=80, environment=None):
        screen_type, env = TERMINALS[terminal] if isinstance(terminal, str) else terminal
        env = xterm_environment(**dict(env, **(environment or {})))
        self.screen = screen_type(columns, lines)
        self.stream = pyte.ByteStream(self.screen)
        self.stream.feed((SHELL_ROW + "\r\n").encode())
        self.pid, self.fd = spawn(env=env, columns=columns, rows=lines)
        self.written = ""

    def show_until(self, wanted, timeout=10):
        """Renders what the program writes until `wanted` ends it, or the
        screen is as `wanted`, a test of it, wants, and the program has
        written nothing for a moment."""
        end = time.monotonic() + timeout
        self.written = ""
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in %r" % (wanted, self.screen.display))
            done = wanted(self.screen) if callable(wanted) else self.written.endswith(wanted)
            chunk = read_some(self.fd, 0.2 if done else left)
            if chunk is None:
                if done:
                    return
                continue
            if not chunk:
                raise AssertionError("ended before %r: %r" % (wanted, self.screen.display))
            self.stream.feed(chunk)
            self.written = (self.written + chunk.decode("utf-8", "replace"))[-200:]
            if self.screen.replies:
                os.write(self.fd, self.screen.replies)
                self.screen.replies = b""

    def type(self, text, wanted):
        os.write(self.fd, text)
        self.show_until(wanted)

    def row_of(self, text, last=True):
        rows = [y for y in range(self.screen.lines) if text in self.screen.display[y]]
        if not rows:
            raise AssertionError("no %r in %r" % (text, self.screen.display))
        return rows[-1] if last else rows[0]

    def resize(self, lines, columns, wanted):
        """The window made `columns` by `lines`, shown until `wanted`."""
        self.screen.resize(lines, columns)
        set_size(self.fd, columns, lines)
        self.show_until(wanted)

    def backgrounds(self, y):
        line = self.screen.buffer[y]
        return [line[x].bg for x in range(self.screen.columns)]

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def typed(screen):
    """The cursor's row as it shows, without the spaces at its end."""
    return screen.display[screen.cursor.y].rstrip()


class Painted(unittest.TestCase):
    def start(self, terminal, **kwargs):
        shown = Shown(terminal, **kwargs)
        self.addCleanup(shown.kill)
        shown.show_until(COLUMNS_TEXT)
        return shown

    def assertRows(self, shown, rows, background, what):
        for y in rows:
            backgrounds = shown.backgrounds(y)
            wrong = [x for x, bg in enumerate(backgrounds) if bg != background]
            if wrong:
                self.fail("%s: row %d %r, columns %s... not %s but %s" % (
                    what, y, shown.screen.display[y], wrong[:10], background,
                    sorted(set(backgrounds))))

    def test_each_mode_covers_the_window_below_its_first_row(self):
        # A short window scrolls the rows written in: they are painted too.
        for terminal in TERMINALS:
            for lines in (24, 12):
                with self.subTest(terminal=terminal, lines=lines):
                    self.check_modes(terminal, lines)

    def check_modes(self, terminal, lines):
        shown = self.start(terminal, lines=lines)

        def first():
            """The program's first row: below the shell's, while it shows."""
            shell = [y for y in range(lines) if SHELL_ROW in shown.screen.display[y]]
            if shell:
                # The shell's row is left as it was.
                self.assertRows(shown, shell, "default", "the shell's row")
            return shell[0] + 1 if shell else 0

        self.assertRows(shown, range(first(), lines), SHADES_16["normal"], "the first question")
        shown.type(b"8\n", MAXIMUM_TEXT)
        # Unreadable: the bell, the tab and a space, then the alert mode.
        shown.type(b"abc\n", TRY_AGAIN_TEXT)
        invalid = shown.row_of("Invalid input")
        self.assertRows(shown, range(first(), invalid), SHADES_16["normal"], "above the rejection")
        self.assertRows(shown, range(invalid, lines), SHADES_16["alert"], "the rejection and below")
        # The cursor where the text left it, for the answer.
        cursor = shown.screen.cursor
        self.assertEqual((cursor.y, cursor.x),
                         (invalid, shown.screen.display[invalid].index(TRY_AGAIN_TEXT) + 11))
        shown.type(b"100\n", FIRST_SCORE)
        invalid = shown.row_of("Invalid input")
        self.assertRows(shown, range(first(), invalid), SHADES_16["normal"], "above the rejection")
        self.assertRows(shown, [invalid], SHADES_16["alert"], "the rejection")
        self.assertRows(shown, range(invalid + 1, lines), SHADES_16["normal"], "the good answer on")
        cursor = shown.screen.cursor
        self.assertEqual(shown.screen.display[cursor.y].rstrip(), FIRST_SCORE.rstrip())
        self.assertEqual(cursor.x, len(FIRST_SCORE))
        # Each score's question on the row after the answer, scrolled in at
        # the bottom, is painted while it waits.
        shown.type(b"50\n" * 12, "#13: ")
        rejection = [y for y in range(lines) if "Invalid input" in shown.screen.display[y]]
        self.assertRows(shown, range(rejection[0] + 1 if rejection else first(), lines),
                        SHADES_16["normal"], "the scores")

    def test_a_rejection_written_after_its_mode_has_no_notch_either(self):
        for terminal in TERMINALS:
            with self.subTest(terminal=terminal):
                shown = self.start(terminal)
                shown.type(b"0\n", TRY_AGAIN_TEXT)
                rejection = shown.row_of("POSITIVE")
                self.assertRows(shown, range(rejection, 24), SHADES_16["alert"], "the rejection")
                self.assertRows(shown, range(1, rejection), SHADES_16["normal"], "above it")

    def test_the_row_typed_on_stays_painted_while_it_is_edited(self):
        # Typed, erased in part, typed again: the cells the answer leaves
        # keep the mode's background, and the cursor follows the answer.
        for terminal in TERMINALS:
            for mode, first in (("normal", b""), ("alert", b"abc\n")):
                with self.subTest(terminal=terminal, mode=mode):
                    shown = self.start(terminal)
                    shown.type(b"8\n", MAXIMUM_TEXT)
                    if first:
                        shown.type(first, TRY_AGAIN_TEXT)
                    shown.type(b"123456", "6")
                    shown.type(b"\x7f\x7f\x7f", lambda screen: typed(screen).endswith(" 123"))
                    y = shown.screen.cursor.y
                    self.assertEqual(shown.screen.cursor.x, len(typed(shown.screen)))
                    self.assertRows(shown, range(y, 24), SHADES_16[mode], "while typed")
                    # The word erased.
                    shown.type(b"\x17", lambda screen: typed(screen).endswith(("?", ":")))
                    self.assertRows(shown, range(y, 24), SHADES_16[mode], "after a word erase")

    def test_the_alternate_screen_is_painted_while_the_list_shows(self):
        # konsole's alternate screen starts in its own colours: the list,
        # with no room below the answer, shows over it painted in the mode.
        for mode, rejected in (("normal", b""), ("alert", b"x\n")):
            with self.subTest(mode=mode):
                shown = self.start(KONSOLE)
                shown.type(b"8\n100\n" + b"50\n" * 12 + rejected,
                           TRY_AGAIN_TEXT if rejected else SCORE_TEXT % 13)
                before = shown.screen.display
                shown.type(F7, lambda screen: shown.screen.kept is not None
                           and "+-" in "".join(screen.display))
                self.assertRows(shown, range(24), SHADES_256[mode], "the alternate screen")
                shown.type(ESCAPE, lambda screen: shown.screen.kept is None)
                self.assertEqual(shown.screen.display, before)

    def test_a_window_that_grows_back_is_painted(self):
        # rxvt-unicode keeps no erased cell through a resize: after a shrink
        # and a growth back, rows would show its own colours past their
        # text, and blank rows would show nothing else. A growth in height
        # uncovers rows below.
        for mode, rejected in (("normal", b""), ("alert", b"x\n")):
            with self.subTest(mode=mode):
                shown = self.start(RXVT)
                question = TRY_AGAIN_TEXT if rejected else SCORE_TEXT % 2
                shown.type(b"8\n100\n50\n" + rejected, question)
                row = shown.screen.cursor.y
                for columns, lines in ((50, 24), (80, 24), (80, 30)):
                    shown.resize(lines, columns, question)
                self.assertEqual(shown.screen.cursor.y, row)
                self.assertRows(shown, range(1, row), SHADES_256["normal"], "above the answer")
                self.assertRows(shown, range(row, 30), SHADES_256[mode], "the answer on")

    def test_inside_screen_the_shades_its_outer_terminal_takes(self):
        # screen names the outer terminal's colours in its TERM; screen 4
        # turns 24-bit colours into others, so 256 stand for them.
        cases = [
            ({"TERM": "screen"}, SHADES_16),
            ({"TERM": "screen.xterm-256color"}, SHADES_256),
            ({"TERM": "screen-256color"}, SHADES_256),
            ({"TERM": "screen", "COLORTERM": "truecolor"}, SHADES_256),
        ]
        for environment, shades in cases:
            with self.subTest(environment=environment):
                shown = self.start("screen", environment=environment)
                shown.type(b"0\n", TRY_AGAIN_TEXT)
                rejection = shown.row_of("POSITIVE")
                self.assertRows(shown, range(1, rejection), shades["normal"], "normal")
                self.assertRows(shown, range(rejection, 24), shades["alert"], "alert")


if __name__ == "__main__":
    main()
