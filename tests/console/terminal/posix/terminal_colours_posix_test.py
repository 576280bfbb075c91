#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The colours at a pseudo-terminal, as the terminal takes them: a terminal
that reports its colours but ignores new ones gets cell colours; cell
colours in the modes' own shades, each row painted to the window's edge (as
pyte renders it); the cursor's colour given back however the run ends.

usage: terminal_colours_posix_test.py PROGRAM [unittest options]
"""

import os
import re
import signal
import sys
import unittest

from pty_harness import (
    ATTRIBUTES, CELL_ALERT, CELL_RESTORE, COLUMNS, CURSOR_REPORTED, ERASE_BELOW, MAXIMUM,
    OWN_COLOURS, OWN_CURSOR, PAINT, PROGRAM, QUERY_AGAIN, REPORTED, SGR_NORMAL, SHADES, SHELL,
    TAKEN_COLOURS, TITLE, TITLE_RESTORE, TRIAL, TRY_AGAIN, WINDOW_NORMAL, WINDOW_NORMAL_WITHOUT_CURSOR,
    Terminal, main, pyte, read_to_rejection, spawn, xterm_environment)

# The colours taken, reported back in other forms of the same colours.
TAKEN_IN_OTHER_FORMS = b"\x1b]10;rgb:0/37/da\x1b\\\x1b]11;#f9f1a5\x1b\\"


class Started(unittest.TestCase):
    def start(self, first=REPORTED + ATTRIBUTES, environment=None, argv=None):
        """The program, its first question answered with `first`; the
        second, after the trial setting, is left to the test."""
        t = Terminal(None, environment=environment, argv=argv)
        self.addCleanup(t.kill)
        t.type(first)
        return t


class IgnoredColours(Started):
    def test_a_terminal_that_ignores_new_colours_gets_cell_colours(self):
        # It reports its own colours again after the trial, at once or only
        # while the first answer is typed.
        for late in (False, True):
            with self.subTest(late=late):
                t = self.start()
                t.read_until(TRIAL + QUERY_AGAIN)
                if late:
                    t.read_until(COLUMNS + TRIAL)
                    t.type(b"8")
                    t.read_until(b"8")
                t.type(REPORTED + ATTRIBUTES)
                # The trial taken back, then the mode in the cells.
                text = t.read_until(SGR_NORMAL)
                self.assertTrue(text.endswith(OWN_COLOURS + SGR_NORMAL), text[-120:])
                if not late:
                    # The screen below painted in it, then the run as ever.
                    self.assertTrue(t.read_until(COLUMNS).startswith(ERASE_BELOW + TITLE))
                t.type(b"0\n" if late else b"80\n")
                t.read_until(MAXIMUM)
                t.type(b"0\n")
                text = t.read_until(TRY_AGAIN)
                self.assertIn(CELL_ALERT, text)
                self.assertNotIn(b"\x1b]1", text)
                t.type(b"\x04")
                text = t.read_rest()
                self.assertTrue(text.endswith(CELL_RESTORE + TITLE_RESTORE), text[-60:])
                self.assertNotIn(b"\x1b]1", text)

    def test_a_terminal_that_takes_them_keeps_the_whole_window(self):
        t = self.start()
        t.read_until(TRIAL + QUERY_AGAIN)
        t.type(TAKEN_IN_OTHER_FORMS + ATTRIBUTES)
        text = t.read_until(COLUMNS + TRIAL)
        self.assertNotIn(b"\x1b[0;", text)


class CellShades(Started):
    def render(self, environment, typed):
        """The screen after `typed`, as pyte renders it, at a terminal that
        reports no colours."""
        t = self.start(ATTRIBUTES, environment=environment)
        screen = pyte.Screen(80, 24)
        stream = pyte.ByteStream(screen)
        stream.feed(t.read_until(COLUMNS))
        t.type(typed)
        stream.feed(t.read_until(TRY_AGAIN))
        return screen

    def test_shades_by_what_the_terminal_takes(self):
        cases = [
            ("24-bit", {"COLORTERM": "truecolor"}),
            ("24-bit", {"COLORTERM": "24bit"}),
            ("256", {"TERM": "xterm-256color"}),
            ("16", {}),
        ]
        for name, environment in cases:
            normal, alert = SHADES[name]["normal"], SHADES[name]["alert"]
            with self.subTest(shades=name, environment=environment):
                screen = self.render(environment, b"0\n")
                rows = [row for row in range(screen.lines)
                        if screen.display[row].startswith(COLUMNS.decode().rstrip())]
                self.assertEqual(len(rows), 1, screen.display)
                question, rejection = rows[0], rows[0] + 1
                self.assertIn("Try again:", screen.display[rejection])
                # Every cell of the rows written, to the window's edge, in
                # the mode's background; the text in its text colour.
                for row, (text, background) in ((question, normal), (rejection, alert)):
                    line = screen.buffer[row]
                    self.assertEqual({line[x].bg for x in range(80)}, {background},
                                     screen.display[row])
                    self.assertEqual(line[3].fg, text)
                # The banner's rows too, and the empty row between them.
                self.assertEqual({screen.buffer[1][x].bg for x in range(80)}, {normal[1]})


class ScreenRows(unittest.TestCase):
    def test_rows_filled_where_erasing_paints_nothing(self):
        # GNU screen, asked nothing: each row written in a mode, the echoed
        # answer's too, is filled with spaces to the window's edge. The
        # rejection's prefix comes before its mode, tab and all.
        pid, fd = spawn(env=xterm_environment(TERM="screen", STY="1.velmora"), columns=80, rows=24)
        self.addCleanup(lambda: (os.kill(pid, signal.SIGKILL), os.waitpid(pid, 0), os.close(fd)))
        seen = read_to_rejection(fd)
        rows = seen.split(b"\r\n")[1:-1]
        self.assertGreater(len(rows), 5)
        start = PAINT + b" " * 80 + b"\r"
        for row in rows:
            # Filled as it starts, so that it is painted while it is written.
            self.assertTrue(row.startswith(start), row)
            # A mode's own painting of the row puts the cursor back.
            row = re.sub(rb"\x1b7.*?\x1b8", b"", row[len(start):], flags=re.S)
            shown = re.sub(rb"\x1b\[[0-9;]*[A-Za-z]|\x1b\][^\a]*\a", b"", row)
            self.assertEqual(len(shown), 80, row)
            # Tabs, too, as spaces, which paint the cells they cross.
            self.assertNotIn(b"\t", shown.replace(b"\a\t", b""), row)
        self.assertIn(COLUMNS + b"0" + b" " * (80 - len(COLUMNS) - 1) + b"\r\n", seen)


class CursorColour(Started):
    # How the run ends, and what the terminal replies about its cursor.
    ENDINGS = [
        ("ctrl_d", lambda t: t.type(b"\x04")),
        ("sigterm", lambda t: os.kill(t.pid, signal.SIGTERM)),
        ("ctrl_c", lambda t: t.type(b"\x03")),
    ]

    def test_the_cursor_colour_given_back(self):
        cases = [
            # Its own colour, sent back as it reported it, then its default,
            # for terminals that report a default as black.
            ("reported", CURSOR_REPORTED, WINDOW_NORMAL, OWN_CURSOR),
            # The same as the text colour just set: it follows the text, and
            # its default comes back.
            ("follows the text", b"\x1b]12;rgb:0000/3737/dada\x1b\\", WINDOW_NORMAL,
             b"\x1b]112\a"),
            # None reported: the cursor is left alone.
            ("none", b"", TRIAL, b""),
        ]
        for name, cursor, shown, restore in cases:
            for ending, end in self.ENDINGS:
                with self.subTest(cursor=name, ending=ending):
                    t = self.start()
                    t.read_until(TRIAL + QUERY_AGAIN)
                    t.type(TAKEN_COLOURS + cursor + ATTRIBUTES)
                    # The mode's text colour is the cursor's.
                    text = t.read_until(COLUMNS + shown)
                    self.assertEqual(b"\x1b]12;" in text, bool(cursor), text[-120:])
                    end(t)
                    text = t.read_rest().replace(b"^C", b"")
                    self.assertTrue(text.endswith(OWN_COLOURS + restore + TITLE_RESTORE),
                                    text[-120:])

    def test_the_cursor_colour_given_back_while_stopped(self):
        t = self.start(argv=[sys.executable, "-c", SHELL, PROGRAM])
        t.read_until(TRIAL + QUERY_AGAIN)
        t.type(TAKEN_IN_OTHER_FORMS + CURSOR_REPORTED + ATTRIBUTES)
        t.read_until(COLUMNS + WINDOW_NORMAL)
        t.type(b"\x1a")
        text = t.read_until(b"[stopped 1")
        self.assertIn(OWN_COLOURS + OWN_CURSOR, text)
        t.type(b"fg\n")
        t.read_until(WINDOW_NORMAL + TITLE)
        t.type(b"\x04")
        text = t.read_until(b"[done 0]")
        self.assertIn(OWN_COLOURS + OWN_CURSOR, text)


class ReportedTitle(Started):
    def test_a_reported_title_comes_back(self):
        # A terminal without a title stack that reports its title gets it
        # back as reported; a reply that is no title is never written.
        cases = [
            ("title", b"\x1b]lshell: ~/d\xc3\xa9j\xc3\xa0\x1b\\",
             b"\x1b[23;0t\x1b]2;shell: ~/d\xc3\xa9j\xc3\xa0\a"),
            ("with a control", b"\x1b]lrm -rf\r\x1b\\", TITLE_RESTORE),
            ("with an escape", b"\x1b]lx\x1b[2J\x1b\\", TITLE_RESTORE),
        ]
        for name, reply, restore in cases:
            with self.subTest(reply=name):
                t = self.start()
                t.read_until(TRIAL + QUERY_AGAIN)
                t.type(TAKEN_IN_OTHER_FORMS + reply + ATTRIBUTES)
                text = t.read_until(COLUMNS + TRIAL)
                t.type(b"\x04")
                text += t.read_rest()
                self.assertTrue(text.endswith(OWN_COLOURS + restore), text[-80:])
                self.assertNotIn(b"rm -rf", text)
                self.assertNotIn(b"\x1b[2J", text)

    def test_a_hidden_title_is_left_alone(self):
        # A VTE terminal such as sakura reports every title as empty, and
        # its stack gives back the empty title it had before any was set,
        # which sakura shows as an empty title in place of its own name:
        # the title the terminal had cannot be given back, so none is set.
        t = self.start(argv=[sys.executable, "-c", SHELL, PROGRAM])
        t.read_until(TRIAL + QUERY_AGAIN)
        t.type(TAKEN_COLOURS + HIDDEN_TITLE + ATTRIBUTES)
        written = t.read_until(COLUMNS)
        self.assertEqual(sakura_title(written), "sakura")
        t.type(b"\x1a")
        written += t.read_until(b"[stopped 1")
        self.assertEqual(sakura_title(written), "sakura", "while stopped")
        t.type(b"fg\n")
        t.type(b"8\n")
        written += t.read_until(MAXIMUM)
        t.type(b"\x04")
        written += t.read_until(b"[done 0]")
        self.assertEqual(sakura_title(written), "sakura", "after the end")
        # The colours as ever.
        self.assertIn(WINDOW_NORMAL_WITHOUT_CURSOR, written)
        self.assertIn(OWN_COLOURS, written)


# The empty title that VTE terminals report, whatever their title is.
HIDDEN_TITLE = b"\x1b]l\x1b\\"
WINDOW_OPS = re.compile(rb"\x1b\](?:0|2);([^\a\x1b]*)(?:\a|\x1b\\)|\x1b\[(22|23);0?t")


def sakura_title(written):
    """The title sakura shows after `written`: its own name until the title
    is set, then its terminal's title, which its stack keeps and gives back
    (the empty one it had at first too)."""
    shown, title, stack = "sakura", "", []
    for match in WINDOW_OPS.finditer(written):
        if match.group(2) == b"22":
            stack.append(title)
            continue
        if match.group(2) == b"23":
            title = stack.pop() if stack else title
        else:
            title = match.group(1).decode()
        shown = title
    return shown


if __name__ == "__main__":
    main()
