#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The colours at a pseudo-terminal, as the terminal takes them: a terminal
that reports its colours but ignores new ones gets cell colours; cell
colours in the modes' own shades, each row painted to the window's edge (as
pyte renders it); the cursor's colour given back however the run ends.

usage: terminal_colours_posix_test.py PROGRAM [unittest options]
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import unittest

try:
    import pyte
except ImportError:  # an interpreter of its own: Debian's python3-pyte is pure Python
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_posix_test as posix  # noqa: E402  the pty helpers and the sequences
from terminal_posix_test import (ATTRIBUTES, CELL_NORMAL, CELL_RESTORE, COLUMNS,  # noqa: E402
                                 MAXIMUM, PAINT, QUERY_AGAIN, REPORTED, SHELL, TITLE, TRIAL,
                                 TRY_AGAIN, WINDOW_NORMAL, Terminal)

# The window's own colours set back, without the cursor's, which was not set.
OWN_COLOURS = b"\x1b]10;rgb:1111/2222/3333\a\x1b]11;rgb:eeee/dddd/cccc\a"
# The normal mode in the cells, before anything is painted.
NORMAL_SGR = b"\x1b[0;34;103m"
CURSOR_REPORTED = b"\x1b]12;rgb:4444/5555/6666\x1b\\"
TAKEN = b"\x1b]10;rgb:0/37/da\x1b\\\x1b]11;#f9f1a5\x1b\\"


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
                text = t.read_until(NORMAL_SGR)
                self.assertTrue(text.endswith(OWN_COLOURS + NORMAL_SGR), text[-120:])
                if not late:
                    # The screen below painted in it, then the run as ever.
                    self.assertTrue(t.read_until(COLUMNS).startswith(b"\x1b[J" + TITLE))
                t.type(b"0\n" if late else b"80\n")
                t.read_until(MAXIMUM)
                t.type(b"0\n")
                text = t.read_until(TRY_AGAIN)
                self.assertIn(posix.CELL_ALERT, text)
                self.assertNotIn(b"\x1b]1", text)
                t.type(b"\x04")
                text = t.read_rest()
                self.assertTrue(text.endswith(CELL_RESTORE + posix.TITLE_RESTORE), text[-60:])
                self.assertNotIn(b"\x1b]1", text)

    def test_a_terminal_that_takes_them_keeps_the_whole_window(self):
        # Reported back in other forms of the same colours.
        t = self.start()
        t.read_until(TRIAL + QUERY_AGAIN)
        t.type(TAKEN + ATTRIBUTES)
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
            ("24-bit", {"COLORTERM": "truecolor"}, ("0037da", "f9f1a5"), ("c50f1f", "61d6d6")),
            ("24-bit", {"COLORTERM": "24bit"}, ("0037da", "f9f1a5"), ("c50f1f", "61d6d6")),
            ("256", {"TERM": "xterm-256color"}, ("005fd7", "ffffaf"), ("d70000", "5fd7d7")),
            # pyte names the bright colours as the others.
            ("16", {}, ("blue", "brown"), ("red", "cyan")),
        ]
        for name, environment, normal, alert in cases:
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
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            env = dict(os.environ, TERM="screen", STY="1.velmora")
            for name in ("TMUX", "NO_COLOR", "COLORTERM"):
                env.pop(name, None)
            os.execve(posix.PROGRAM, [posix.PROGRAM], env)
        self.addCleanup(lambda: (os.kill(pid, signal.SIGKILL), os.waitpid(pid, 0), os.close(fd)))
        seen = b""
        while not seen.endswith(b"Try again: "):
            ready, _, _ = select.select([fd], [], [], 10)
            self.assertTrue(ready, seen[-200:])
            seen += os.read(fd, 65536)
            if seen.endswith(COLUMNS):
                os.write(fd, b"0\n")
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
            ("reported", CURSOR_REPORTED, WINDOW_NORMAL,
             b"\x1b]12;rgb:4444/5555/6666\a\x1b]112\a"),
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
                    t.type(b"\x1b]10;rgb:0000/3737/dada\x1b\\\x1b]11;rgb:f9f9/f1f1/a5a5\x1b\\"
                           + cursor + ATTRIBUTES)
                    # The mode's text colour is the cursor's.
                    text = t.read_until(COLUMNS + shown)
                    self.assertEqual(b"\x1b]12;" in text, bool(cursor), text[-120:])
                    end(t)
                    text = t.read_rest().replace(b"^C", b"")
                    self.assertTrue(text.endswith(OWN_COLOURS + restore + posix.TITLE_RESTORE),
                                    text[-120:])

    def test_the_cursor_colour_given_back_while_stopped(self):
        t = self.start(argv=[sys.executable, "-c", SHELL, posix.PROGRAM])
        t.read_until(TRIAL + QUERY_AGAIN)
        t.type(TAKEN + CURSOR_REPORTED + ATTRIBUTES)
        t.read_until(COLUMNS + WINDOW_NORMAL)
        t.type(b"\x1a")
        text = t.read_until(b"[stopped 1")
        self.assertIn(OWN_COLOURS + b"\x1b]12;rgb:4444/5555/6666\a\x1b]112\a", text)
        t.type(b"fg\n")
        t.read_until(WINDOW_NORMAL + TITLE)
        t.type(b"\x04")
        text = t.read_until(b"[done 0]")
        self.assertIn(OWN_COLOURS + b"\x1b]12;rgb:4444/5555/6666\a\x1b]112\a", text)


class ReportedTitle(Started):
    def test_a_reported_title_comes_back(self):
        # A terminal without a title stack that reports its title gets it
        # back as reported; a reply that is no title is never written.
        cases = [
            ("title", b"\x1b]lshell: ~/d\xc3\xa9j\xc3\xa0\x1b\\",
             b"\x1b[23;0t\x1b]2;shell: ~/d\xc3\xa9j\xc3\xa0\a"),
            ("hidden", b"\x1b]l\x1b\\", posix.TITLE_RESTORE),
            ("with a control", b"\x1b]lrm -rf\r\x1b\\", posix.TITLE_RESTORE),
            ("with an escape", b"\x1b]lx\x1b[2J\x1b\\", posix.TITLE_RESTORE),
        ]
        for name, reply, restore in cases:
            with self.subTest(reply=name):
                t = self.start()
                t.read_until(TRIAL + QUERY_AGAIN)
                t.type(TAKEN + reply + ATTRIBUTES)
                text = t.read_until(COLUMNS + TRIAL)
                t.type(b"\x04")
                text += t.read_rest()
                self.assertTrue(text.endswith(OWN_COLOURS + restore), text[-80:])
                self.assertNotIn(b"rm -rf", text)
                self.assertNotIn(b"\x1b[2J", text)


if __name__ == "__main__":
    posix.PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
