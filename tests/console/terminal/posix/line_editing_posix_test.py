#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The answers edited by the program at a terminal, as a user sees them:
the program runs on a pseudo-terminal whose output pyte renders as a
screen, and the test plays the terminal, its replies to the colour question
and the keys typed. Kinds of terminal: one that reports its colours, one
that answers only the device attributes, a silent one, one 1.5 s late, one
with broken replies, and one whose replies come byte by byte mixed with
keys.

usage: line_editing_posix_test.py PROGRAM [unittest options]
"""

import os
import signal
import sys
import termios

from pty_harness import (
    ATTRIBUTES, BACKSPACE, CELL_RESTORE, COLUMNS, COLUMNS_TEXT, DELETE, DOWN, END, ESCAPE, HOME,
    INSERT, LEFT, MAXIMUM, MAXIMUM_TEXT, PAINT, PER_LINE_TEXT, PROGRAM, REPORTED, RIGHT,
    SGR_NORMAL, SHELL, TERMINALS, TITLE_RESTORE, UP, WINDOW_NORMAL_WITHOUT_CURSOR, WORD_LEFT,
    WORD_RIGHT, Session, SessionCase, WaitLog, check_waits_bounded, main, waits)


class Editing(SessionCase):
    def assert_nothing_of_the_replies(self, session):
        self.assertNotIn("rgb", session.text())
        self.assertNotIn("62;22", session.text())
        self.assertNotIn("Invalid", session.text())

    def test_every_kind_of_terminal(self):
        for terminal in TERMINALS:
            with self.subTest(terminal=terminal):
                s = self.start(terminal)
                # An answer typed in two parts, the late terminal's replies
                # coming between them.
                s.type(b"8")
                s.wait_for_text(COLUMNS_TEXT + "8")
                if terminal == "late":
                    s.wait_for(lambda: s.replied, "the late reply")
                    s.settle()
                s.type(b"0\n")
                s.wait_for_text(MAXIMUM_TEXT.rstrip())
                self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()), COLUMNS_TEXT + "80")
                self.assert_nothing_of_the_replies(s)
                self.assert_read_as(s, 80)
                self.assert_nothing_of_the_replies(s)
                # Whole window only where the colours came in time.
                self.assertEqual(WINDOW_NORMAL_WITHOUT_CURSOR in s.raw, terminal == "colours")
                self.assertEqual(os.WEXITSTATUS(s.finish()), 0)

    def test_replies_byte_by_byte_mixed_with_keys(self):
        s = Session("silent")
        self.addCleanup(s.close)
        s.wait_for(lambda: s.asked_at is not None, "the question to the terminal")
        # A terminal sends each reply whole, but a slow line may split it
        # anywhere: every byte comes alone, keys between the replies.
        foreground, background = REPORTED.split(b"\x1b\\")
        for byte in (foreground + b"\x1b\\" + b"9" + background + b"0" + ATTRIBUTES + b"\n"):
            s.type(bytes([byte]))
            s.pump(0.002)
        s.wait_for_text(MAXIMUM_TEXT.rstrip())
        self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()), COLUMNS_TEXT + "90")
        self.assert_nothing_of_the_replies(s)
        self.assert_read_as(s, 90)

    def test_silent_terminal_shows_the_first_question_at_once(self):
        # On the program's own clock (the shim's log): it waited no longer
        # than the limit for the replies, and for nothing else, before the
        # first question.
        log = WaitLog()
        self.addCleanup(log.close)
        s = self.start("silent", environment=log.environment())
        events = log.events()
        waited = waits(events)
        self.assertTrue(waited and all(timeout <= 50 for _, timeout, _ in waited), events)
        check_waits_bounded(events)
        self.assertIn(COLUMNS_TEXT.rstrip(), s.text())

    def test_each_editing_key(self):
        # Keys typed, the answer on the screen before Enter, the cursor's
        # column in it, and the number read.
        cases = [
            ("left", b"9" + LEFT + b"1", "19", 1, 19),
            ("right", b"12" + LEFT + LEFT + RIGHT + b"3", "132", 2, 132),
            ("home and end", b"2" + HOME + b"1" + END + b"3", "123", 3, 123),
            ("backspace", b"9" + BACKSPACE + b"8", "8", 1, 8),
            ("backspace in the middle", b"123" + LEFT + BACKSPACE, "13", 1, 13),
            ("delete", b"123" + HOME + DELETE, "23", 0, 23),
            ("word moves", b"12 34" + WORD_LEFT + WORD_LEFT + b"5" + WORD_RIGHT + b"6",
             "512 634", 5, 512),
            ("escape clears", b"77" + ESCAPE, "", 0, None),
            ("insert overwrites", b"123" + HOME + INSERT + b"45", "453", 2, 453),
            ("kill", b"77\x15" + b"6", "6", 1, 6),
            ("word erase", b"5 34\x17\x17" + b"6", "6", 1, 6),
            ("utf-8 erased as one", "é".encode() + BACKSPACE + b"7", "7", 1, 7),
            ("double width", "中".encode() + LEFT + b"7", "7中", 1, None),
            ("unknown keys", b"4\x1b[15~\x1bOP\x1b[5~2", "42", 2, 42),
        ]
        for name, keys, shown, column, number in cases:
            with self.subTest(key=name):
                s = self.start()
                s.type(keys)
                s.settle(0.25)
                self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()),
                                 (COLUMNS_TEXT + shown).rstrip())
                row, x = s.cursor()
                self.assertEqual(s.lines()[row], (COLUMNS_TEXT + shown).rstrip())
                prefix = COLUMNS_TEXT + shown[:column]
                self.assertEqual(x, len(prefix) + sum(1 for c in shown[:column] if c == "中"))
                if number is not None:
                    s.type(b"\n")
                    self.assert_read_as(s, number)

    def test_history(self):
        s = self.start()
        s.type(b"8\n100\n")
        s.wait_for_text("student #1:")
        # Up: the newest answer, then the one before; Down goes back.
        s.type(UP)
        s.settle()
        self.assertEqual(s.line_with("student #1:"), "Enter score for student #1: 100")
        s.type(UP + UP + DOWN + DOWN + DOWN)
        s.settle()
        self.assertEqual(s.line_with("student #1:"), "Enter score for student #1:")
        s.type(UP + UP + b"0\n")
        s.wait_for_text("student #2:")
        self.assertIn("Enter score for student #1: 80", s.text())
        s.type(b"-1\n")
        s.wait_for_text(PER_LINE_TEXT)
        self.assertIn(PER_LINE_TEXT + "8]?", s.text())

    def test_paste_of_twenty_answers(self):
        s = self.start()
        scores = [str(50 + i) for i in range(16)]
        answers = ["3", "100"] + scores + ["-1", "2"]
        s.type("".join(answer + "\n" for answer in answers).encode())
        s.wait_for_text("The average score is")
        # Each answer after its own question, in order, and nothing before it.
        text = s.raw.replace(SGR_NORMAL, b"")
        at = text.index(COLUMNS + b"3\r\n")
        at = text.index(MAXIMUM + b"100\r\n", at)
        for number, score in enumerate(scores, 1):
            at = text.index(b"Enter score for student #%d: %s\r\n" % (number, score.encode()), at)
        at = text.index(b"student #17: -1\r\n", at)
        text.index(PER_LINE_TEXT.encode() + b"3]? 2\r\n", at)
        self.assertNotIn(b"Invalid", text)

    def test_keys_typed_during_start_up(self):
        s = Session("silent")
        self.addCleanup(s.close)
        s.wait_for(lambda: s.asked_at is not None, "the question to the terminal")
        s.type(b"9" + BACKSPACE + b"8\n100\n")
        s.wait_for_text("student #1:")
        self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()), COLUMNS_TEXT + "8")
        self.assertEqual(s.line_with(MAXIMUM_TEXT.rstrip()), MAXIMUM_TEXT + "100")
        self.assertEqual(s.text().count(COLUMNS_TEXT.rstrip()), 1)

    def test_ctrl_d_at_start_on_a_silent_terminal(self):
        log = WaitLog()
        self.addCleanup(log.close)
        s = Session("silent", environment=log.environment())
        self.addCleanup(s.close)
        s.wait_for(lambda: s.asked_at is not None, "the question to the terminal")
        s.type(b"\x04")
        while s.pump(0.1):
            pass
        modes = s.local_modes()
        _, status = os.waitpid(s.pid, 0)
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)
        # The end waited for the replies 1 s from the asking at most.
        check_waits_bounded(log.events())
        self.assertTrue(s.raw.endswith(b"\r\n" + PAINT + CELL_RESTORE + TITLE_RESTORE),
                        s.raw[-60:])
        self.assertEqual(modes & (termios.ECHO | termios.ICANON), termios.ECHO | termios.ICANON)

    def test_stop_during_an_answer(self):
        s = self.start(argv=[sys.executable, "-c", SHELL, PROGRAM])
        s.type(b"12" + LEFT)
        s.settle()
        s.type(b"\x1a")
        s.wait_for_text("[stopped 1")
        # Stopped: the terminal is in its own mode.
        self.assertEqual(s.local_modes() & (termios.ECHO | termios.ICANON),
                         termios.ECHO | termios.ICANON)
        s.type(b"fg\n")
        # The question and the answer typed so far again, the cursor where
        # it was.
        s.wait_for(lambda: s.lines()[s.cursor()[0]] == COLUMNS_TEXT + "12", "the question again")
        self.assertEqual(s.cursor()[1], len(COLUMNS_TEXT) + 1)
        self.assertEqual(s.local_modes() & (termios.ECHO | termios.ICANON), 0)
        s.type(b"3\n")
        s.wait_for_text(MAXIMUM_TEXT.rstrip())
        self.assertIn(COLUMNS_TEXT + "132", s.text())
        self.assert_read_as(s, 132)

    def test_every_ending_gives_the_terminal_its_mode_back(self):
        # In the middle of an answer: a signal that ends the run, a crash,
        # Ctrl+C, and the end of input.
        endings = [("SIGTERM", lambda s: os.kill(s.pid, signal.SIGTERM), "12"),
                   ("SIGSEGV", lambda s: os.kill(s.pid, signal.SIGSEGV), "12"),
                   ("Ctrl+C", lambda s: s.type(b"\x03"), "12"),
                   ("Ctrl+D", lambda s: s.type(b"\x15\x04"), "")]
        for name, end, left in endings:
            with self.subTest(ending=name):
                s = self.start()
                s.type(b"12" + LEFT)
                s.settle()
                self.assertEqual(s.local_modes() & (termios.ECHO | termios.ICANON), 0)
                end(s)
                while s.pump(0.1):
                    pass
                self.assertEqual(s.local_modes() & (termios.ECHO | termios.ICANON),
                                 termios.ECHO | termios.ICANON)
                # The answer is left as it was.
                self.assertEqual(s.line_with(COLUMNS_TEXT.rstrip()),
                                 (COLUMNS_TEXT + left).rstrip())

    def test_long_answer_wraps_and_edits(self):
        s = self.start()
        s.type(b"1" * 200)
        s.settle()
        rest = 80 - len(COLUMNS_TEXT)  # what the question's row holds of the answer
        first = s.lines().index(COLUMNS_TEXT + "1" * rest)
        last = 200 - rest - 160
        self.assertEqual(s.lines()[first + 1:first + 4], ["1" * 80, "1" * 80, "1" * last])
        self.assertEqual(s.cursor(), (first + 3, last))
        # Home goes back over the rows; the first character changes.
        s.type(HOME + b"2" + LEFT)
        s.settle()
        self.assertEqual(s.lines()[first], COLUMNS_TEXT + "2" + "1" * (rest - 1))
        self.assertEqual(s.cursor(), (first, len(COLUMNS_TEXT)))
        # Deleting it and one more moves every row back, over the rows' ends.
        s.type(DELETE + DELETE)
        s.settle()
        self.assertEqual(s.lines()[first:first + 4],
                         [COLUMNS_TEXT + "1" * rest, "1" * 80, "1" * 80, "1" * (last - 1)])
        self.assertEqual(s.cursor(), (first, len(COLUMNS_TEXT)))
        s.type(END + b"\n")
        s.wait_for_text("NUMBER OF COLUMNS must be a WHOLE number")

    def test_resize_redraws_the_answer(self):
        # Narrower, then wider: a terminal that keeps its rows as they were.
        s = self.start()
        s.type(b"7" * 100)
        s.settle()
        first = s.lines().index(COLUMNS_TEXT + "7" * (80 - len(COLUMNS_TEXT)))
        s.resize(60, 24)
        s.settle(0.3)
        text = COLUMNS_TEXT + "7" * 100
        self.assertEqual(s.lines()[first:first + 3], [text[:60], text[60:120], text[120:]])
        self.assertEqual(s.cursor(), (first + 2, len(text) - 120))
        s.resize(80, 24)
        s.settle(0.3)
        self.assertEqual(s.lines()[first:first + 4], [text[:80], text[80:160], text[160:], ""])
        self.assertEqual(s.cursor(), (first + 2, len(text) - 160))
        s.type(BACKSPACE * 100 + b"6\n")
        s.wait_for_text(MAXIMUM_TEXT.rstrip())
        self.assert_read_as(s, 6)


    def test_resizes_in_quick_succession_drawn_for_the_last(self):
        # Two resizes before the program looks: a narrower window cuts the
        # rows it shows, so the answer is drawn again even where the last
        # width is the first one, and always for the last size.
        for widths in ((60, 80), (60, 50), (50, 70)):
            with self.subTest(widths=widths):
                s = self.start()
                s.type(b"7" * 100)
                s.settle()
                first = s.lines().index(COLUMNS_TEXT + "7" * (80 - len(COLUMNS_TEXT)))
                os.kill(s.pid, signal.SIGSTOP)
                for width in widths:
                    s.resize(width, 24)
                os.kill(s.pid, signal.SIGCONT)
                s.settle(0.3)
                width = widths[-1]
                text = COLUMNS_TEXT + "7" * 100
                rows = [text[i:i + width] for i in range(0, len(text), width)]
                self.assertEqual(s.lines()[first:first + len(rows)], rows)
                s.resize(80, 24)
                s.type(BACKSPACE * 100 + b"6\n")
                self.assert_read_as(s, 6)

if __name__ == "__main__":
    main()
