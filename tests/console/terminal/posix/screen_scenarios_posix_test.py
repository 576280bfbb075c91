#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a person at the terminal sees in the cases that go wrong quietly:
keys after a lone Esc, bytes that lead no UTF-8 character, a resize while
the program waits or while its echo is held up, the rows of a wrapped
answer, the widths of characters at the edges of their ranges, editing
over them, the colours a terminal is sent, an answer typed while a question
is still unwritten, and the byte 0xFF on every way in. Each is checked on
the screen as pyte renders it, or on the bytes written, never on a clock.

usage: screen_scenarios_posix_test.py PROGRAM POLL_SHIM [unittest options]
  POLL_SHIM  the library that widens the look for input typed ahead
"""

import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import pyte
except ImportError:  # an interpreter of its own: Debian's python3-pyte is pure Python
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import line_editing_posix_test as editing  # noqa: E402  the pyte session
import terminal_posix_test as posix  # noqa: E402  the raw pty helpers and sequences
from line_editing_posix_test import (  # noqa: E402
    BACKSPACE, COLUMNS, DOWN, END, ESCAPE, HOME, INSERT, MAXIMUM, RIGHT, UP)

POLL_SHIM = None

ASK_PLACE = b"\x1b[6n"
CTRL_V, CTRL_W = b"\x16", b"\x17"
SIGWINCH_BIT = 1 << (signal.SIGWINCH - 1)


def program_state(pid):
    """The process's state letter and the system call it is in (its number,
    and its first argument), from /proc."""
    with open("/proc/%d/stat" % pid) as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    with open("/proc/%d/syscall" % pid) as f:
        fields = f.read().split()
    number = int(fields[0]) if fields[0].lstrip("-").isdigit() else -1
    argument = int(fields[1], 16) if len(fields) > 1 else -1
    return state, number, argument


# The numbers of the calls a waiting program sits in: write, and poll or
# ppoll, on x86-64 and on AArch64.
WRITE_CALLS, POLL_CALLS = ({64}, {73}) if os.uname().machine == "aarch64" else ({1}, {7, 271})


def blocked_writing_out(pid):
    state, number, argument = program_state(pid)
    return state == "S" and number in WRITE_CALLS and argument == 1


def waiting_for_input(pid):
    state, number, _ = program_state(pid)
    return state == "S" and number in POLL_CALLS


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def bytes_read(pid):
    with open("/proc/%d/io" % pid) as f:
        return int(next(line for line in f if line.startswith("rchar:")).split()[1])


def signal_pending(pid, bit):
    with open("/proc/%d/status" % pid) as f:
        masks = [int(line.split()[1], 16) for line in f
                 if line.startswith(("SigPnd:", "ShdPnd:"))]
    return any(mask & bit for mask in masks)


def Session(columns=80, rows=24, argv=None):
    """The pyte session of the editing tests, whose screen leaves out the
    variation selectors: pyte drops the rest of the text after one."""
    session = editing.Session(columns=columns, rows=rows, argv=argv)
    draw = session.screen.draw
    session.screen.draw = lambda text: draw(text.replace("\ufe0f", ""))
    session.stream = pyte.ByteStream(session.screen)
    return session


def type_each(session, keys):
    """Types each of `keys` once the program has read the one before and
    drawn what it changed, so that each is drawn on its own."""
    for key in keys:
        read = bytes_read(session.pid)
        session.type(key)
        until(lambda: bytes_read(session.pid) > read and waiting_for_input(session.pid),
              "the key %r not taken" % key)
        while select.select([session.fd], [], [], 0)[0] and session.pump(0):
            pass


def until(condition, what, timeout=10):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError(what)
        time.sleep(0.005)


class Scenario(unittest.TestCase):
    def start(self, columns=80, argv=None):
        session = Session(columns=columns, argv=argv)
        self.addCleanup(session.close)
        session.wait_for_text(COLUMNS.rstrip())
        return session

    # Finishes the pass: the per-line question names the columns read.
    assert_read_as = editing.Editing.assert_read_as

    def answer_line(self, session):
        return session.line_with(COLUMNS.rstrip())


class KeysAfterALoneEscape(Scenario):
    def test_a_pause_makes_the_esc_a_key_of_its_own(self):
        # Esc, a pause, then text that would continue a sequence begun by
        # the Esc: once the program has taken the Esc as the key (the answer
        # it clears is gone), what follows is text.
        for follower in (b"O5", b"P", b"X", b"[", b"]", b"^", b"_", b"\\"):
            with self.subTest(follower=follower):
                s = self.start()
                s.type(b"9")
                s.wait_for_text(COLUMNS + "9")
                s.type(ESCAPE)
                s.wait_for(lambda: self.answer_line(s) == COLUMNS.rstrip(), "the Esc key")
                s.type(follower + b"7")
                shown = follower.decode() + "7"
                s.wait_for(lambda: self.answer_line(s) == COLUMNS + shown,
                           "no %r after the Esc" % shown)
                self.assertEqual(s.cursor()[1], len(COLUMNS + shown))

    def test_bytes_that_lead_no_character_leave_the_next_sequence_whole(self):
        # C0 and C1 would lead only overlong forms: each is a byte of its
        # own, shown as '?'. The 8-bit CSI after it begins a sequence of its
        # own: a whole reply in that form is dropped; CSI A, no reply, is
        # typed text.
        for lead in (b"\xc0", b"\xc1"):
            for after, shown in ((b"\x9b?62;22c", "4?7"), (b"\x9bA", "4??A7")):
                with self.subTest(lead=lead, after=after):
                    s = self.start()
                    s.type(b"4" + lead + after + b"7")
                    s.wait_for(lambda: self.answer_line(s).endswith("7"), "the 7 after them")
                    self.assertEqual(self.answer_line(s), COLUMNS + shown)


class WakePipe(Scenario):
    def test_a_resize_then_nothing_typed_costs_no_time(self):
        s = self.start()
        s.type(b"12")
        s.wait_for_text(COLUMNS + "12")
        s.resize(100, 24)
        s.wait_for(lambda: ASK_PLACE in s.raw, "the cursor's place asked")
        s.settle(0.3)
        until(lambda: waiting_for_input(s.pid), "the program waits for input")
        before = cpu_seconds(s.pid)
        idle = 2.0
        end = time.monotonic() + idle
        while time.monotonic() < end:
            s.pump(0.05)
        used = cpu_seconds(s.pid) - before
        # Waiting for a key costs nothing; a wait woken again and again
        # costs the processor's whole share, even on a busy machine.
        self.assertLess(used, 0.1 * idle, "%.2f s of processor time in %.1f s idle" % (used, idle))
        s.type(b"3\n")
        s.wait_for_text(MAXIMUM.rstrip())
        self.assert_read_as(s, 123)

    def test_a_resize_while_the_echo_is_held_up_is_redrawn(self):
        # The terminal reads nothing while the program echoes a long answer
        # recalled again and again, so that its write waits. The window is
        # resized then: once the terminal reads again, the program asks
        # where the cursor is and redraws, with no key typed since.
        s = self.start()
        s.type(b"1" * 4000 + b"\n")
        # Each key read on its own, so that each is drawn on its own.
        for key in [UP, DOWN] * 100:
            until(lambda: waiting_for_input(s.pid) or blocked_writing_out(s.pid),
                  "the program neither waits nor writes")
            if blocked_writing_out(s.pid):
                break
            read = bytes_read(s.pid)
            s.type(key)
            until(lambda: bytes_read(s.pid) > read, "the key not read")
        until(lambda: blocked_writing_out(s.pid), "the echo never waits")
        fcntl_resize(s.fd, 100, 24)
        until(lambda: not signal_pending(s.pid, SIGWINCH_BIT), "the resize not taken")
        until(lambda: blocked_writing_out(s.pid), "the echo no longer waits")
        self.assertNotIn(ASK_PLACE, s.raw)
        s.screen.resize(24, 100)
        s.wait_for(lambda: ASK_PLACE in s.raw, "no question about the cursor's place")
        s.wait_for(lambda: posix.TRY_AGAIN in s.raw[s.raw.rindex(ASK_PLACE):],
                   "no redraw after the resize")


def fcntl_resize(fd, columns, rows):
    import fcntl
    import struct
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class RedrawAfterAResize(Scenario):
    def test_widened_on_a_terminal_that_keeps_its_rows(self):
        # The answer wraps past the question at 80 columns; at 120 the
        # terminal keeps its two rows, and says so in the cursor's column.
        s = self.start()
        answer = "1234567890" * 2 + "12345"
        s.type(answer.encode())
        s.wait_for_text(answer[80 - len(COLUMNS):])
        first = s.lines().index(COLUMNS + answer[:80 - len(COLUMNS)])
        s.resize(120, 24)
        s.wait_for(lambda: COLUMNS + answer in s.lines(), "the answer redrawn at 120 columns")
        s.settle()
        lines = s.lines()
        self.assertEqual(s.text().count(COLUMNS.rstrip()), 1, s.text())
        self.assertEqual(lines[first:first + 2], [COLUMNS + answer, ""])
        self.assertEqual(s.cursor(), (first, len(COLUMNS + answer)))
        s.type(b"\n")
        s.wait_for_text("Try again:")


class RowsOfAWrappedAnswer(Scenario):
    # 35 columns: the question takes a row and 33 columns of the next, the
    # answer the two left there and most of a third row.
    WIDTH = 35
    ANSWER = "123456789012345678901234567890"

    def rows(self, text):
        return [text[i:i + self.WIDTH] for i in range(0, len(text), self.WIDTH)]

    def typed(self, keys):
        s = Session(columns=self.WIDTH)
        self.addCleanup(s.close)
        s.wait_for_text(COLUMNS[:self.WIDTH])
        s.type(self.ANSWER.encode())
        s.wait_for_text(self.ANSWER[-20:])
        self.first = s.lines().index(COLUMNS[:self.WIDTH])
        type_each(s, keys)
        return s

    def test_enter_after_home_writes_below_the_answer(self):
        s = self.typed([HOME, b"\n"])
        shown = self.rows(COLUMNS + self.ANSWER)
        self.assertEqual(s.lines()[self.first:self.first + len(shown)], shown)
        self.assertTrue(s.lines()[self.first + len(shown)].startswith("         NUMBER"),
                        s.text())

    def test_enter_after_an_answer_that_fills_its_last_row(self):
        # The answer ends at the row's edge: the message comes on the row
        # right below it, none left empty between.
        self.ANSWER = "1234567890" * 3 + "12345678"
        s = self.typed([HOME, b"\n"])
        shown = self.rows(COLUMNS + self.ANSWER)
        self.assertEqual(len(shown[-1]), self.WIDTH)
        self.assertEqual(s.lines()[self.first:self.first + len(shown)], shown)
        self.assertTrue(s.lines()[self.first + len(shown)].startswith("         NUMBER"),
                        s.text())

    def test_end_after_home_types_after_the_answer(self):
        s = self.typed([HOME, END, b"!"])
        shown = self.rows(COLUMNS + self.ANSWER + "!")
        s.wait_for(lambda: s.lines()[self.first:self.first + len(shown)] == shown,
                   "no ! after the answer")
        self.assertEqual(s.cursor(), (self.first + len(shown) - 1, len(shown[-1])))

    def test_esc_leaves_nothing_of_it(self):
        s = self.typed([ESCAPE])
        shown = self.rows(COLUMNS.rstrip())
        s.wait_for(lambda: s.lines()[self.first:self.first + len(shown)] == shown, "the Esc key")
        s.settle()
        rows = s.lines()[self.first:self.first + 3]
        self.assertFalse(re.search("[0-9]", "".join(rows)), s.text())


class CharactersOnTheScreen(Scenario):
    # Keys typed, the answer as the screen shows it, the cursor's column in
    # the answer, and the number read, if any.
    CASES = [
        # The last code point of a range of double-width ones, each moved
        # over by Home and End.
        ("star", ["⭐".encode(), HOME, b"7", END, b"8"], "7⭐8", 4, None),
        ("check mark", ["✅".encode(), HOME, b"7", END, b"8"], "7✅8", 4, None),
        ("high voltage", ["⚡".encode(), HOME, b"7", END, b"8"], "7⚡8", 4, None),
        ("cross mark", ["❌".encode(), HOME, b"7", END, b"8"], "7❌8", 4, None),
        ("folded hands", ["🙏".encode(), HOME, b"7", END, b"8"], "7🙏8", 4, None),
        ("hangul letter", ["ㅋ".encode(), HOME, b"7", END, b"8"], "7ㅋ8", 4, None),
        # A control character typed literally: two columns, ^A.
        ("caret form", [CTRL_V + b"\x01", HOME, b"7", END, b"8"], "7^A8", 4, None),
        # A combining mark with nothing to combine with: on a space.
        ("lone combining mark", ["\u0301".encode(), b"8", HOME, RIGHT, b"7"],
         " \u030178", 2, None),
        # A variation selector belongs to the character before it.
        ("variation selector", ["❤️".encode(), HOME, b"7", END, b"8"], "7❤8", 3, None),
        ("variation selector erased", [b"5", "❤️".encode(), BACKSPACE, b"8"], "58", 2, 58),
        # Overwrite takes a two-byte character whole.
        ("overwrite", ["é".encode(), b"7", HOME, INSERT, b"5"], "57", 1, 57),
        # A tab (typed literally: Tab is a key) separates words: Ctrl+W
        # erases back to it.
        ("tab before a word", [b"12", CTRL_V + b"\t", b"34", CTRL_W], "12", 2 + -(len(COLUMNS) + 2) % 8, 12),
    ]

    def test_each_character_where_the_screen_shows_it(self):
        for name, keys, shown, columns, number in self.CASES:
            with self.subTest(case=name):
                s = self.start()
                type_each(s, keys)
                self.assertEqual(self.answer_line(s), COLUMNS + shown)
                self.assertEqual(s.cursor()[1], len(COLUMNS) + columns)
                if number is not None:
                    s.type(b"\n")
                    s.wait_for_text(MAXIMUM.rstrip())
                    self.assert_read_as(s, number)


# The whole window's colours for each mode, without the cursor's.
WINDOW_NORMAL = b"\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a"
WINDOW_ALERT = b"\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a"
# The colours taken, reported back, and no cursor colour.
TAKEN_WITHOUT_CURSOR = (b"\x1b]10;rgb:0000/3737/dada\x1b\\\x1b]11;rgb:f9f9/f1f1/a5a5\x1b\\"
                        + posix.ATTRIBUTES)


class Colours(unittest.TestCase):
    def test_no_cursor_colour_where_none_was_reported(self):
        # The window takes the colours but reports no cursor colour: through
        # both modes, a stop and every ending, not one OSC 12 or 112.
        endings = [("ctrl_d", lambda t: t.type(b"\x04")),
                   ("sigterm", lambda t: os.killpg(os.tcgetpgrp(t.fd), signal.SIGTERM))]
        for name, end in endings:
            with self.subTest(ending=name):
                t = posix.Terminal(None, argv=[sys.executable, "-c", posix.SHELL, posix.PROGRAM])
                self.addCleanup(t.kill)
                t.type(posix.REPORTED + posix.ATTRIBUTES)
                seen = t.read_until(posix.TRIAL + posix.QUERY_AGAIN)
                t.type(TAKEN_WITHOUT_CURSOR)
                seen += t.read_until(posix.COLUMNS + WINDOW_NORMAL)
                t.type(b"0\n")
                seen += t.read_until(posix.TRY_AGAIN + WINDOW_ALERT)
                t.type(b"\x1a")
                seen += t.read_until(b"[stopped 1")
                t.type(b"fg\n")
                seen += t.read_until(WINDOW_ALERT + posix.TITLE)
                t.type(b"8\n")
                seen += t.read_until(posix.MAXIMUM + WINDOW_NORMAL)
                end(t)
                seen += t.read_until(b"[done")
                seen = seen.replace(posix.QUERY_AGAIN, b"")
                self.assertIn(posix.TITLE_RESTORE, seen)
                self.assertNotIn(b"\x1b]12", seen)
                self.assertNotIn(b"\x1b]112", seen)

    def test_gnu_screen_shades_follow_its_term(self):
        # Inside GNU screen the shades are those its TERM names, 256 at most:
        # its own TERM names 16; 24-bit colours passed through become 256.
        cases = [
            ({"TERM": "screen"}, ("blue", "brown"), ("red", "cyan")),
            ({"TERM": "screen.xterm-256color"}, ("005fd7", "ffffaf"), ("d70000", "5fd7d7")),
            ({"TERM": "screen", "COLORTERM": "truecolor"}, ("005fd7", "ffffaf"),
             ("d70000", "5fd7d7")),
        ]
        for environment, normal, alert in cases:
            with self.subTest(environment=environment):
                screen = self.rendered_in_screen(environment)
                question = [row for row in range(24)
                            if screen.display[row].startswith(COLUMNS.rstrip())][0]
                for row, (text, background) in ((question, normal), (question + 1, alert)):
                    line = screen.buffer[row]
                    self.assertEqual({line[x].bg for x in range(80)}, {background},
                                     screen.display[row])
                    self.assertEqual(line[3].fg, text, screen.display[row])

    def rendered_in_screen(self, environment):
        """The screen up to the rejection of a first answer 0, as pyte
        renders it, with GNU screen's STY set."""
        pid, fd = pty.fork()
        if pid == 0:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            fcntl_resize(0, 80, 24)
            env = dict(os.environ, STY="1.velmora")
            for name in ("TMUX", "NO_COLOR", "COLORTERM"):
                env.pop(name, None)
            env.update(environment)
            os.execve(posix.PROGRAM, [posix.PROGRAM], env)
        self.addCleanup(lambda: (os.kill(pid, signal.SIGKILL), os.waitpid(pid, 0), os.close(fd)))
        screen = pyte.Screen(80, 24)
        stream = pyte.ByteStream(screen)
        seen = b""
        while not seen.endswith(b"Try again: "):
            ready, _, _ = select.select([fd], [], [], 10)
            self.assertTrue(ready, seen[-200:])
            chunk = os.read(fd, 65536)
            stream.feed(chunk)
            seen += chunk
            if seen.endswith(posix.COLUMNS):
                os.write(fd, b"0\n")
        return screen


class QuestionBeforeTheAnswerTypedAhead(Scenario):
    def test_the_next_question_comes_before_the_answer_typed_for_it(self):
        # The next answer is typed as soon as the last one is read, while
        # the program may still hold the next question unwritten; any look
        # for input typed ahead waits for it (the shim), so the question
        # written only when nothing was typed ahead would come after it.
        s = self.start(argv=["/usr/bin/env", "LD_PRELOAD=" + POLL_SHIM, "POLL_SHIM_AHEAD=1",
                             editing.PROGRAM])
        read = bytes_read(s.pid)
        s.type(b"8\n")
        until(lambda: bytes_read(s.pid) > read, "the answer 8 not read")
        s.type(b"100\n")
        s.wait_for_text("student #1:")
        s.settle()
        self.assertEqual(s.line_with(MAXIMUM.rstrip()), MAXIMUM + "100")
        self.assertEqual(s.lines().count("100"), 0, s.text())


class TheByteFF(unittest.TestCase):
    """0xFF on every way in is a byte as 0xFE is: the same dialogue, never
    the end of input."""

    # Where the byte comes: first, inside a number, right after one, in a
    # line that is discarded.
    PLACES = [
        ("first byte", b"%s\n8\n100\n90\n-1\n1\n"),
        ("inside a number", b"8\n100\n9%s0\n-1\n1\n"),
        ("after a number", b"8\n100%s\n90\n-1\n1\n"),
        ("in a discarded line", b"x%sx\n8\n100\n90\n-1\n1\n"),
    ]

    def run_with(self, stdin):
        result = subprocess.run([posix.PROGRAM], stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return result.stdout

    def through_pipe(self, typed):
        return subprocess.run([posix.PROGRAM], input=typed, stdout=subprocess.PIPE,
                              timeout=60).stdout

    def through_file(self, typed):
        with tempfile.TemporaryFile() as f:
            f.write(typed)
            f.seek(0)
            return self.run_with(f)

    def assert_same_as(self, other, read, pattern):
        with_ff = read(pattern.replace(b"%s", b"\xff"))
        self.assertEqual(with_ff, read(pattern.replace(b"%s", other)))
        # The dialogue went on to the statistics.
        self.assertIn(b"The average score is", with_ff)

    def test_in_each_place_on_a_pipe(self):
        for name, pattern in self.PLACES:
            with self.subTest(place=name):
                self.assert_same_as(b"x", self.through_pipe, pattern)

    def test_first_of_a_read(self):
        # The byte that begins a read: a file read in blocks of 64 KiB, the
        # byte at the start of the second, where an answer begins, right
        # after a number or inside a line discarded, and the dialogue going
        # on past the third's start;
        # and a pipe written in two parts.
        block = 1 << 16
        for before in (b"\n", b"100", b"abcd"):
            with self.subTest(before=before):
                self.assert_same_as(b"x", self.through_file,
                                    b"8\n" + b"\n" * (block - 2 - len(before)) + before
                                    + b"%sz\n100\n" + b"\n" * block + b"90\n-1\n1\n")

        def two_writes(typed):
            first, rest = typed.split(b"\n", 1)
            process = subprocess.Popen([posix.PROGRAM], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
            process.stdin.write(first + b"\n")
            process.stdin.flush()
            # Read up to the next question: the first part has been taken.
            seen = b""
            while posix.MAXIMUM not in seen:
                chunk = process.stdout.read1(65536)
                self.assertTrue(chunk, seen[-200:])
                seen += chunk
            out, _ = process.communicate(rest, timeout=60)
            return seen + out

        self.assert_same_as(b"x", two_writes, b"8\n%s\n100\n90\n-1\n1\n")

    def test_typed_at_the_terminal(self):
        # Edited by the program: shown as '?', read as a byte, as 0xFE is.
        for name, pattern in self.PLACES:
            with self.subTest(place=name):
                screens = []
                for byte in (b"\xff", b"\xfe"):
                    s = Session(rows=80)
                    self.addCleanup(s.close)
                    s.wait_for_text(COLUMNS.rstrip())
                    s.type(pattern.replace(b"%s", byte))
                    s.wait_for_text("The average score is")
                    # The next pass's question ends what the pass writes.
                    s.wait_for_text("for this class?", count=2)
                    screens.append(s.text())
                self.assertEqual(screens[0], screens[1])
                answer = next(line for line in pattern.split(b"\n") if b"%s" in line)
                self.assertIn(answer.replace(b"%s", b"?").decode() + "\n", screens[0])


if __name__ == "__main__":
    posix.PROGRAM = editing.PROGRAM = os.path.abspath(sys.argv[1])
    POLL_SHIM = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2 + 1:], verbosity=2)
