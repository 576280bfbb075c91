#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Edited answers at the edges of what a terminal sends and shows: a reply
asked for and still to come at the end, keys typed with Alt that begin a
control string, strings that never end, lone 8-bit controls, answers ended
by end-of-file characters, rows longer than any question, bytes that join
into one character, and resizes without the wake pipe.

usage: line_editing_edges_posix_test.py PROGRAM [unittest options]
"""

import os
import random
import select
import subprocess
import sys
import time
import unittest

from pty_harness import (
    ASK_PLACE, ATTRIBUTES, BACKSPACE, COLUMNS, COLUMNS_TEXT, HOME, MAXIMUM, MAXIMUM_TEXT, PROGRAM,
    RIGHT, Job, SessionCase, Terminal, cpu_seconds, main, sanitized, set_size)

# The lone Esc's wait, and a pause well past it.
PAUSE = 0.3


class Sessions(SessionCase):
    def type_slowly(self, session, keys):
        """Types `keys` in pieces, reading the screen meanwhile, so that
        neither side waits on the other."""
        for at in range(0, len(keys), 4096):
            session.type(keys[at:at + 4096])
            session.pump(0)

    def assert_read_as(self, session, number):
        session.wait_for_text(MAXIMUM_TEXT.rstrip())
        super().assert_read_as(session, number)


class CursorReportAtTheEnd(unittest.TestCase):
    def test_a_report_after_ctrl_d_is_never_echoed(self):
        # Resized, the program asks where the cursor is; Ctrl+D comes
        # before the reply, which the terminal, its own echo back on, would
        # show to the shell.
        job = Job()
        self.addCleanup(job.close)
        # A key echoed: the program is editing the answer.
        job.type(b"1")
        job.read_until(b"1")
        set_size(job.master, 60, 24)
        job.read_until(ASK_PLACE)
        job.type(b"\x15\x04")
        time.sleep(0.05)
        job.type(b"\x1b[5;20R")
        job.read_until(b"[done 0]")
        time.sleep(0.3)
        job.drain()
        self.assertNotIn(b"^[", job.seen)
        self.assertEqual(job.stty(), job.modes)


class StringsAndKeys(Sessions):
    def test_alt_keys_that_begin_a_string_are_keys(self):
        # Typed alone, then a pause: a key (here Esc then the character, as
        # any Alt key), and what is typed next is typed text.
        # The 8-bit DCS alone is a byte typed, shown as one that is no
        # character.
        for name, key, shown in (("Alt+P", b"\x1bP", "P"), ("Alt+_", b"\x1b_", "_"),
                                 ("Alt+X", b"\x1bX", "X"), ("Alt+]", b"\x1b]", "]"),
                                 ("Alt+^", b"\x1b^", "^"), ("DCS", b"\x90", "?")):
            with self.subTest(key=name):
                s = self.start()
                s.type(b"1" + key)
                s.settle(PAUSE)
                self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()),
                                 COLUMNS_TEXT + ("1" if name == "DCS" else "") + shown)
                s.type(BACKSPACE * 2 + b"8\n")
                self.assert_read_as(s, 8)
                self.assertNotIn("Invalid", s.text())

    def test_a_string_that_stopped_is_dropped_whole(self):
        # Begun, cut off by a pause: none of it is typed, what follows is.
        s = self.start()
        s.type(b"\x1bP1;2|")
        s.settle(PAUSE)
        s.type(b"8\n")
        self.assert_read_as(s, 8)
        self.assertNotIn("1;2", s.text())

    def test_an_endless_string_longer_than_any_reply_never_becomes_an_answer(self):
        s = self.start()
        self.type_slowly(s, b"\x1b]" + b"x" * (1 << 20) + b"\n")
        s.type(b"8\n")
        self.assert_read_as(s, 8)
        self.assertNotIn("xx", s.text())
        self.assertNotIn("Invalid", s.text())

    def test_lone_eight_bit_controls_are_typed_as_on_a_pipe(self):
        for typed in (b"\x855", b"\x80\x80", b"\x8f5", b"\x9b90", b"\x9050", b"\x9d90"):
            with self.subTest(typed=typed):
                piped = subprocess.run([PROGRAM], input=typed + b"\n8\n",
                                       capture_output=True, timeout=10).stdout
                s = self.start()
                s.type(typed + b"\n")
                s.wait_for_text("Try again:")
                s.type(b"8\n")
                self.assert_read_as(s, 8)
                self.assertEqual(s.raw.count(b"Invalid input"), piped.count(b"Invalid input"))
                self.assertEqual(s.raw.count(b"Invalid input"), 1)


class LongRows(Sessions):
    def test_parts_ended_by_ctrl_d_cost_no_more_each_as_they_add_up(self):
        # Each part stays on the row, in front of the next; the program's
        # time for each must not grow with the parts before it.
        def seconds_per_part(parts, budget=None):
            t = Terminal("attributes")
            self.addCleanup(t.kill)
            t.read_until(COLUMNS)
            data = (b"x" * 4000 + b"\x04") * parts + b"8\n"
            os.set_blocking(t.fd, False)
            sent, tail = 0, b""
            while MAXIMUM not in tail:
                if budget is not None and cpu_seconds(t.pid) > budget:
                    return cpu_seconds(t.pid) / parts
                writing = [t.fd] if sent < len(data) else []
                ready, writable, _ = select.select([t.fd], writing, [], 10)
                self.assertTrue(ready or writable, tail)
                if ready:
                    tail = (tail + os.read(t.fd, 65536))[-200:]
                if writable:
                    try:
                        sent += os.write(t.fd, data[sent:sent + 4096])
                    except BlockingIOError:
                        pass
            spent = cpu_seconds(t.pid)
            t.kill()
            return spent / parts

        few = seconds_per_part(25)
        many = seconds_per_part(200, budget=2 * few * 200)
        self.assertLess(many, 2 * few, "%.1f ms a part for 200, %.1f ms for 25"
                        % (many * 1000, few * 1000))

    def test_a_row_longer_than_4096_bytes_is_drawn_right(self):
        # Rejected, with the rejections on the row; or digits in parts
        # that wait for their line end, the row then all parts.
        for name, parts in (("rejected", b"x" * 3500 + b"\x04"),
                            ("parts", (b"1" * 97 + b"\x04") * 100)):
            with self.subTest(row=name):
                self.check_long_row(parts)

    def check_long_row(self, parts):
        s = self.start()
        s.type(parts)
        s.settle(1)
        s.type(b"1234567890" * 3 + HOME + b"AB" + RIGHT + RIGHT + BACKSPACE)
        s.settle(0.5)
        rows = [row for row in s.screen.display]
        joined = "".join(rows)
        answer = "AB1" + "34567890" + "1234567890" * 2
        at = joined.rfind(answer)
        self.assertGreaterEqual(at, 0, "\n".join(rows))
        # Nothing left of what was drawn before, and the cursor after AB1.
        self.assertEqual(joined[at + len(answer):].strip(), "")
        row, column = s.cursor()
        self.assertEqual(row * s.screen.columns + column, at + 3)


class Characters(Sessions):
    def test_the_cursor_stays_at_a_characters_start(self):
        # A lone continuation byte, Home, then a lone lead byte with a
        # reply in the same read: the two join into one character, and the
        # cursor goes after it, not between its bytes.
        s = self.start()
        s.type(b"\xbc1" + HOME)
        s.settle()
        s.type(b"\xd9" + ATTRIBUTES)
        s.settle()
        s.type(b"2")
        s.settle()
        self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()), COLUMNS_TEXT + "\u067c21")
        self.assertEqual(s.cursor()[1], len(COLUMNS_TEXT) + 2)


# Runs the program with no descriptor left for the wake pipe: one beside
# standard input, output and error, for the loader.
FEW_DESCRIPTORS = ("import os, resource, sys; os.closerange(3, 65536); "
                   "resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4)); "
                   "os.execv(sys.argv[1], sys.argv[1:])")


class Resizes(Sessions):
    def test_every_resize_seen_without_the_wake_pipe(self):
        if sanitized(PROGRAM):
            self.skipTest("a sanitizer's runtime needs descriptors of its own")
        s = self.start(argv=[sys.executable, "-c", FEW_DESCRIPTORS, PROGRAM])
        s.type(b"7" * 100)
        s.settle()
        lost = 0
        for number in range(800):
            # Each resize redraws the question and the answer from the row's
            # start, once the terminal said where the cursor is.
            redrawn = s.raw.count(b"\r\x1b[J")
            # At any moment of the program's way back to its wait.
            end = time.perf_counter() + random.uniform(0, 0.0003)
            while time.perf_counter() < end:
                pass
            s.resize(60 if number % 2 == 0 else 80, 24)
            try:
                s.wait_for(lambda: s.raw.count(b"\r\x1b[J") > redrawn, "the resize seen",
                           timeout=2)
            except AssertionError:
                lost += 1
        s.settle(0.3)
        self.assertEqual(lost, 0, "%d of 800 resizes not seen" % lost)
        text = COLUMNS_TEXT + "7" * 100
        self.assertEqual(s.cursor()[1], len(text) - 160)
        s.type(BACKSPACE * 100 + b"6\n")
        self.assert_read_as(s, 6)


if __name__ == "__main__":
    main()
