#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a person at the terminal sees in the cases that go wrong quietly:
keys after a lone Esc, bytes that lead no UTF-8 character, a resize while
the program waits or while its echo is held up, the rows of a wrapped
answer, the widths of characters at the edges of their ranges, editing
over them, the colours a terminal is sent, an answer typed while a question
is still unwritten, and the byte 0xFF on every way in. Each is checked on
the screen as pyte renders it, or on the bytes written, never on a clock.

usage: screen_scenarios_posix_test.py PROGRAM [unittest options]
with VELMORA_POLL_SHIM naming the library that widens the look for input
typed ahead
"""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from pty_harness import (
    ASK_PLACE, ATTRIBUTES, BACKSPACE, COLUMNS, COLUMNS_TEXT, DOWN, END, ESCAPE, HOME, INSERT,
    MAXIMUM, MAXIMUM_TEXT, PROGRAM, QUERY_AGAIN, REPORTED, RIGHT, SHADES, SHELL, TITLE,
    TITLE_RESTORE, TAKEN_WITHOUT_CURSOR, TRIAL, TRY_AGAIN, UP, WINDOW_ALERT_WITHOUT_CURSOR,
    WINDOW_NORMAL_WITHOUT_CURSOR, Session, SessionCase, Terminal, cpu_seconds, main,
    proc_values, process_state, pyte, read_to_rejection, set_size, shim_environment, spawn,
    wait_until, xterm_environment)

CTRL_V, CTRL_W = b"\x16", b"\x17"
SIGWINCH_BIT = 1 << (signal.SIGWINCH - 1)


def program_state(pid):
    """The process's state letter and the system call it is in (its number,
    and its first argument), from /proc."""
    with open("/proc/%d/syscall" % pid) as f:
        fields = f.read().split()
    number = int(fields[0]) if fields[0].lstrip("-").isdigit() else -1
    argument = int(fields[1], 16) if len(fields) > 1 else -1
    return process_state(pid), number, argument


# The numbers of the calls a waiting program sits in: write, and poll or
# ppoll, on x86-64 and on AArch64.
WRITE_CALLS, POLL_CALLS = ({64}, {73}) if os.uname().machine == "aarch64" else ({1}, {7, 271})


def blocked_writing_out(pid):
    state, number, argument = program_state(pid)
    return state == "S" and number in WRITE_CALLS and argument == 1


def waiting_for_input(pid):
    state, number, _ = program_state(pid)
    return state == "S" and number in POLL_CALLS


def bytes_read(pid):
    return int(proc_values(pid, "io")["rchar"])


def signal_pending(pid, bit):
    status = proc_values(pid, "status")
    return any(int(status[name], 16) & bit for name in ("SigPnd", "ShdPnd"))


def without_selectors(session):
    """`session` with a screen that leaves out the variation selectors:
    pyte drops the rest of the text after one."""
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
        wait_until(lambda: bytes_read(session.pid) > read and waiting_for_input(session.pid),
                   "the key %r not taken" % key)
        while select.select([session.fd], [], [], 0)[0] and session.pump(0):
            pass


class Scenario(SessionCase):
    def start(self, **kwargs):
        session = without_selectors(Session(**kwargs))
        self.addCleanup(session.close)
        session.wait_for_text(COLUMNS_TEXT.rstrip())
        return session

    def answer_line(self, session):
        return session.line_with(COLUMNS_TEXT.rstrip())


class KeysAfterALoneEscape(Scenario):
    def test_a_pause_makes_the_esc_a_key_of_its_own(self):
        # Esc, a pause, then text that would continue a sequence begun by
        # the Esc: once the program has taken the Esc as the key (the answer
        # it clears is gone), what follows is text.
        for follower in (b"O5", b"P", b"X", b"[", b"]", b"^", b"_", b"\\"):
            with self.subTest(follower=follower):
                s = self.start()
                s.type(b"9")
                s.wait_for_text(COLUMNS_TEXT + "9")
                s.type(ESCAPE)
                s.wait_for(lambda: self.answer_line(s) == COLUMNS_TEXT.rstrip(), "the Esc key")
                s.type(follower + b"7")
                shown = follower.decode() + "7"
                s.wait_for(lambda: self.answer_line(s) == COLUMNS_TEXT + shown,
                           "no %r after the Esc" % shown)
                self.assertEqual(s.cursor()[1], len(COLUMNS_TEXT + shown))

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
                    self.assertEqual(self.answer_line(s), COLUMNS_TEXT + shown)


class WakePipe(Scenario):
    def test_a_resize_then_nothing_typed_costs_no_time(self):
        s = self.start()
        s.type(b"12")
        s.wait_for_text(COLUMNS_TEXT + "12")
        s.resize(100, 24)
        s.wait_for(lambda: ASK_PLACE in s.raw, "the cursor's place asked")
        s.settle(0.3)
        wait_until(lambda: waiting_for_input(s.pid), "the program waits for input")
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
        s.wait_for_text(MAXIMUM_TEXT.rstrip())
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
            wait_until(lambda: waiting_for_input(s.pid) or blocked_writing_out(s.pid),
                       "the program neither waits nor writes")
            if blocked_writing_out(s.pid):
                break
            read = bytes_read(s.pid)
            s.type(key)
            wait_until(lambda: bytes_read(s.pid) > read, "the key not read")
        wait_until(lambda: blocked_writing_out(s.pid), "the echo never waits")
        set_size(s.fd, 100, 24)
        wait_until(lambda: not signal_pending(s.pid, SIGWINCH_BIT), "the resize not taken")
        wait_until(lambda: blocked_writing_out(s.pid), "the echo no longer waits")
        self.assertNotIn(ASK_PLACE, s.raw)
        s.screen.resize(24, 100)
        s.wait_for(lambda: ASK_PLACE in s.raw, "no question about the cursor's place")
        s.wait_for(lambda: TRY_AGAIN in s.raw[s.raw.rindex(ASK_PLACE):],
                   "no redraw after the resize")


class RedrawAfterAResize(Scenario):
    def test_widened_on_a_terminal_that_keeps_its_rows(self):
        # The answer wraps past the question at 80 columns; at 120 the
        # terminal keeps its two rows, and says so in the cursor's column.
        s = self.start()
        answer = "1234567890" * 2 + "12345"
        s.type(answer.encode())
        s.wait_for_text(answer[80 - len(COLUMNS_TEXT):])
        first = s.lines().index(COLUMNS_TEXT + answer[:80 - len(COLUMNS_TEXT)])
        s.resize(120, 24)
        s.wait_for(lambda: COLUMNS_TEXT + answer in s.lines(), "the answer redrawn at 120 columns")
        s.settle()
        lines = s.lines()
        self.assertEqual(s.text().count(COLUMNS_TEXT.rstrip()), 1, s.text())
        self.assertEqual(lines[first:first + 2], [COLUMNS_TEXT + answer, ""])
        self.assertEqual(s.cursor(), (first, len(COLUMNS_TEXT + answer)))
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
        s = without_selectors(Session(columns=self.WIDTH))
        self.addCleanup(s.close)
        s.wait_for_text(COLUMNS_TEXT[:self.WIDTH])
        s.type(self.ANSWER.encode())
        s.wait_for_text(self.ANSWER[-20:])
        self.first = s.lines().index(COLUMNS_TEXT[:self.WIDTH])
        type_each(s, keys)
        return s

    def test_enter_after_home_writes_below_the_answer(self):
        s = self.typed([HOME, b"\n"])
        shown = self.rows(COLUMNS_TEXT + self.ANSWER)
        self.assertEqual(s.lines()[self.first:self.first + len(shown)], shown)
        self.assertTrue(s.lines()[self.first + len(shown)].startswith("         NUMBER"),
                        s.text())

    def test_enter_after_an_answer_that_fills_its_last_row(self):
        # The answer ends at the row's edge: the message comes on the row
        # right below it, none left empty between.
        self.ANSWER = "1234567890" * 3 + "12345678"
        s = self.typed([HOME, b"\n"])
        shown = self.rows(COLUMNS_TEXT + self.ANSWER)
        self.assertEqual(len(shown[-1]), self.WIDTH)
        self.assertEqual(s.lines()[self.first:self.first + len(shown)], shown)
        self.assertTrue(s.lines()[self.first + len(shown)].startswith("         NUMBER"),
                        s.text())

    def test_end_after_home_types_after_the_answer(self):
        s = self.typed([HOME, END, b"!"])
        shown = self.rows(COLUMNS_TEXT + self.ANSWER + "!")
        s.wait_for(lambda: s.lines()[self.first:self.first + len(shown)] == shown,
                   "no ! after the answer")
        self.assertEqual(s.cursor(), (self.first + len(shown) - 1, len(shown[-1])))

    def test_esc_leaves_nothing_of_it(self):
        s = self.typed([ESCAPE])
        shown = self.rows(COLUMNS_TEXT.rstrip())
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
        ("tab before a word", [b"12", CTRL_V + b"\t", b"34", CTRL_W], "12",
         2 + -(len(COLUMNS_TEXT) + 2) % 8, 12),
    ]

    def test_each_character_where_the_screen_shows_it(self):
        for name, keys, shown, columns, number in self.CASES:
            with self.subTest(case=name):
                s = self.start()
                type_each(s, keys)
                self.assertEqual(self.answer_line(s), COLUMNS_TEXT + shown)
                self.assertEqual(s.cursor()[1], len(COLUMNS_TEXT) + columns)
                if number is not None:
                    s.type(b"\n")
                    s.wait_for_text(MAXIMUM_TEXT.rstrip())
                    self.assert_read_as(s, number)


class Colours(unittest.TestCase):
    def test_no_cursor_colour_where_none_was_reported(self):
        # The window takes the colours but reports no cursor colour: through
        # both modes, a stop and every ending, not one OSC 12 or 112.
        endings = [("ctrl_d", lambda t: t.type(b"\x04")),
                   ("sigterm", lambda t: os.killpg(os.tcgetpgrp(t.fd), signal.SIGTERM))]
        for name, end in endings:
            with self.subTest(ending=name):
                t = Terminal(None, argv=[sys.executable, "-c", SHELL, PROGRAM])
                self.addCleanup(t.kill)
                t.type(REPORTED + ATTRIBUTES)
                seen = t.read_until(TRIAL + QUERY_AGAIN)
                t.type(TAKEN_WITHOUT_CURSOR)
                seen += t.read_until(COLUMNS + WINDOW_NORMAL_WITHOUT_CURSOR)
                t.type(b"0\n")
                seen += t.read_until(TRY_AGAIN + WINDOW_ALERT_WITHOUT_CURSOR)
                t.type(b"\x1a")
                seen += t.read_until(b"[stopped 1")
                t.type(b"fg\n")
                seen += t.read_until(WINDOW_ALERT_WITHOUT_CURSOR + TITLE)
                t.type(b"8\n")
                seen += t.read_until(MAXIMUM + WINDOW_NORMAL_WITHOUT_CURSOR)
                end(t)
                seen += t.read_until(b"[done")
                seen = seen.replace(QUERY_AGAIN, b"")
                self.assertIn(TITLE_RESTORE, seen)
                self.assertNotIn(b"\x1b]12", seen)
                self.assertNotIn(b"\x1b]112", seen)

    def test_gnu_screen_shades_follow_its_term(self):
        # Inside GNU screen the shades are those its TERM names, 256 at most:
        # its own TERM names 16; 24-bit colours passed through become 256.
        cases = [
            ({"TERM": "screen"}, SHADES["16"]),
            ({"TERM": "screen.xterm-256color"}, SHADES["256"]),
            ({"TERM": "screen", "COLORTERM": "truecolor"}, SHADES["256"]),
        ]
        for environment, shades in cases:
            normal, alert = shades["normal"], shades["alert"]
            with self.subTest(environment=environment):
                screen = self.rendered_in_screen(environment)
                question = [row for row in range(24)
                            if screen.display[row].startswith(COLUMNS_TEXT.rstrip())][0]
                for row, (text, background) in ((question, normal), (question + 1, alert)):
                    line = screen.buffer[row]
                    self.assertEqual({line[x].bg for x in range(80)}, {background},
                                     screen.display[row])
                    self.assertEqual(line[3].fg, text, screen.display[row])

    def rendered_in_screen(self, environment):
        """The screen up to the rejection of a first answer 0, as pyte
        renders it, with GNU screen's STY set."""
        pid, fd = spawn(env=xterm_environment(STY="1.velmora", **environment), columns=80, rows=24)
        self.addCleanup(lambda: (os.kill(pid, signal.SIGKILL), os.waitpid(pid, 0), os.close(fd)))
        screen = pyte.Screen(80, 24)
        pyte.ByteStream(screen).feed(read_to_rejection(fd))
        return screen


class QuestionBeforeTheAnswerTypedAhead(Scenario):
    def test_the_next_question_comes_before_the_answer_typed_for_it(self):
        # The next answer is typed as soon as the last one is read, while
        # the program may still hold the next question unwritten; any look
        # for input typed ahead waits for it (the shim), so the question
        # written only when nothing was typed ahead would come after it.
        s = self.start(environment=shim_environment(POLL_SHIM_AHEAD="1"))
        read = bytes_read(s.pid)
        s.type(b"8\n")
        wait_until(lambda: bytes_read(s.pid) > read, "the answer 8 not read")
        s.type(b"100\n")
        s.wait_for_text("student #1:")
        s.settle()
        self.assertEqual(s.line_with(MAXIMUM_TEXT.rstrip()), MAXIMUM_TEXT + "100")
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
        result = subprocess.run([PROGRAM], stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return result.stdout

    def through_pipe(self, typed):
        return subprocess.run([PROGRAM], input=typed, stdout=subprocess.PIPE,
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
            process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
            process.stdin.write(first + b"\n")
            process.stdin.flush()
            # Read up to the next question: the first part has been taken.
            seen = b""
            while MAXIMUM not in seen:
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
                    s = without_selectors(Session(rows=80))
                    self.addCleanup(s.close)
                    s.wait_for_text(COLUMNS_TEXT.rstrip())
                    s.type(pattern.replace(b"%s", byte))
                    s.wait_for_text("The average score is")
                    # The next pass's question ends what the pass writes.
                    s.wait_for_text("for this class?", count=2)
                    screens.append(s.text())
                self.assertEqual(screens[0], screens[1])
                answer = next(line for line in pattern.split(b"\n") if b"%s" in line)
                self.assertIn(answer.replace(b"%s", b"?").decode() + "\n", screens[0])


if __name__ == "__main__":
    main()
