#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows console's history keys and the shell's, as a user sees them
on the screen that pyte renders: F7's list of earlier answers (below the
answer, or above it on the alternate screen when there is no room below),
F8, F9, Ctrl+R, Ctrl+L, and the block cursor while overwriting, with the
terminal's own shape back at every ending.

usage: console_keys_posix_test.py PROGRAM [unittest options]
"""

import copy
import os
import signal
import sys
import termios
import unittest

from pty_harness import (
    COLUMNS_TEXT, CSI, DOWN, ESCAPE, INSERT, PROGRAM, SCORE_TEXT, SHELL, UP, AnsweringScreen,
    Session, main, pyte)

F7, F8, F9 = CSI + b"18~", CSI + b"19~", CSI + b"20~"
BLOCK, OWN = b"\x1b[2 q", b"\x1b[0 q"
EARLIER_ANSWERS = [b"456", b"789", b"4123"]


def answer_row(s):
    """What the row of the fourth score's question shows after it."""
    return s.line_with(SCORE_TEXT.rstrip() % 4)[len(SCORE_TEXT % 4):]


class AlternateScreen(AnsweringScreen):
    """A screen with the alternate screen of xterm's mode 1049: the main
    screen and the cursor are kept while it shows, and come back as they
    were."""

    kept = None

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes:
            self.kept = (copy.deepcopy(self.buffer), copy.copy(self.cursor))
            self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.kept is not None:
            self.buffer.clear()
            self.buffer.update(self.kept[0])
            self.cursor = self.kept[1]
            self.kept = None
            self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)


class ListSession(Session):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.screen = AlternateScreen(self.screen.columns, self.screen.lines)
        self.screen.fd = self.fd
        self.stream = pyte.ByteStream(self.screen)

    def state(self):
        return self.lines(), self.cursor()

    def reversed_text(self):
        """The text shown in reverse video."""
        return ["".join(cell.data for cell in line.values() if cell.reverse).strip()
                for line in (self.screen.buffer[y] for y in range(self.screen.lines))
                if any(cell.reverse for cell in line.values())]

    def changed(self, keys, seconds=0.25):
        self.type(keys)
        self.settle(seconds)


class ConsoleKeys(unittest.TestCase):
    def start(self, rows=40, argv=None, terminal="attributes"):
        """A session at the first score's question, after the answers
        456, 789 and 4123, each the score of a student."""
        s = ListSession(terminal, rows=rows, argv=argv)
        self.addCleanup(s.close)
        s.wait_for_text(COLUMNS_TEXT.rstrip())
        s.type(b"8\r9999\r" + b"".join(answer + b"\r" for answer in EARLIER_ANSWERS))
        s.wait_for_text((SCORE_TEXT % 4).rstrip())
        s.settle()
        return s

    def assert_stored(self, s, number, score):
        """The answer to the question of student `number` was `score`."""
        s.wait_for_text((SCORE_TEXT % (number + 1)).rstrip())
        self.assertEqual(s.line_with(SCORE_TEXT % number), SCORE_TEXT % number + score)

    def test_f7_list_drawn_once_for_each_change(self):
        # Opened, then a key that leaves the choice where it is (Down at the
        # newest): the box is written once, not again at each wait.
        s = self.start()
        before = len(s.raw)
        s.changed(F7)
        s.changed(DOWN)
        self.assertEqual(s.raw[before:].count(b"+---------+"), 2)
        s.changed(UP)
        self.assertEqual(s.raw[before:].count(b"+---------+"), 4)

    def test_f7_list_below_the_answer(self):
        s = self.start()
        s.type(b"5")
        s.settle()
        before = s.state()
        row = before[1][0]
        s.changed(F7)
        # The earlier answers, numbered from the oldest, the newest chosen,
        # in a box from the row below the answer; the answer as it was.
        box = s.lines()[row + 1:row + 8]
        self.assertEqual(box, ["+---------+", "| 0: 8    |", "| 1: 9999 |", "| 2: 456  |",
                               "| 3: 789  |", "| 4: 4123 |", "+---------+"])
        self.assertEqual(s.reversed_text(), ["4: 4123"])
        self.assertEqual(s.lines()[:row + 1], before[0][:row + 1])
        self.assertEqual(s.cursor(), before[1])
        # Up moves the choice; Down at the newest stays.
        s.changed(UP + UP + DOWN)
        self.assertEqual(s.reversed_text(), ["3: 789"])
        s.changed(DOWN + DOWN)
        self.assertEqual(s.reversed_text(), ["4: 4123"])
        # Esc: the screen exactly as before.
        s.changed(ESCAPE)
        self.assertEqual(s.state(), before)
        # Enter takes the one chosen as the answer.
        s.changed(F7 + UP + UP)
        self.assertEqual(s.reversed_text(), ["2: 456"])
        s.type(b"\r")
        self.assert_stored(s, 4, "456")
        self.assertEqual(s.lines()[row + 1], SCORE_TEXT.rstrip() % 5)
        self.assertEqual(s.lines()[row + 2:], [""] * (len(s.lines()) - row - 2))

    def test_f7_list_above_when_there_is_no_room_below(self):
        s = self.start(rows=24)
        s.type(b"5")
        s.settle()
        before = s.state()
        row = before[1][0]
        self.assertGreater(row, 19)
        s.changed(F7 + UP)
        # Over the rows above the question, the question and the answer on
        # their row.
        self.assertEqual(s.lines()[row - 7:row + 1],
                         ["+---------+", "| 0: 8    |", "| 1: 9999 |", "| 2: 456  |",
                          "| 3: 789  |", "| 4: 4123 |", "+---------+", SCORE_TEXT % 4 + "5"])
        self.assertEqual(s.reversed_text(), ["3: 789"])
        self.assertEqual(s.cursor(), before[1])
        s.changed(ESCAPE)
        self.assertEqual(s.state(), before)
        # Right takes the one chosen for editing.
        s.changed(F7 + UP + b"\x1b[C" + b"1")
        self.assertEqual(s.state()[0][:row], before[0][:row])
        self.assertEqual(s.lines()[row], SCORE_TEXT % 4 + "7891")
        s.type(b"\r")
        self.assert_stored(s, 4, "7891")

    def test_f7_list_scrolls_to_keep_the_choice_in_view(self):
        s = self.start(rows=24)
        # 45 earlier answers, 40 of them rejected.
        s.type(b"".join(b"x%d\r" % i for i in range(40)))
        s.wait_for(lambda: s.raw.count(b"Try again") == 40, "the last rejection")
        s.settle()
        before = s.state()
        self.assertEqual(before[1][0], 23)
        s.changed(F7)
        # As many as fit above, the newest chosen.
        lines = s.lines()
        self.assertEqual(lines[0], "+---------+")
        self.assertEqual(lines[1], "| 24: x19 |")
        self.assertEqual(lines[21], "| 44: x39 |")
        self.assertEqual(lines[22], "+---------+")
        self.assertEqual(s.reversed_text(), ["44: x39"])
        s.changed(CSI + b"5~")
        self.assertEqual(s.lines()[1], "| 0: 8    |")
        self.assertEqual(s.lines()[21], "| 20: x15 |")
        self.assertEqual(s.reversed_text(), ["0: 8"])
        s.changed(ESCAPE)
        self.assertEqual(s.state(), before)

    def test_f7_list_taken_off_at_an_ending_and_a_stop(self):
        # Whole-window colours: nothing else erases the screen below.
        s = self.start(terminal="colours")
        s.changed(b"5" + F7)
        row = s.cursor()[0]
        self.assertEqual(s.lines()[row + 1], "+---------+")
        os.kill(s.pid, signal.SIGTERM)
        while s.pump(0.1):
            pass
        self.assertEqual(s.lines()[row], SCORE_TEXT % 4 + "5")
        self.assertEqual(s.lines()[row + 1:], [""] * (len(s.lines()) - row - 1))
        # Above, on the alternate screen: the main one back while stopped,
        # the list again after fg.
        s = self.start(rows=24, argv=[sys.executable, "-c", SHELL, PROGRAM])
        s.changed(b"5" + F7)
        self.assertIsNotNone(s.screen.kept)
        s.type(b"\x1a")
        s.wait_for_text("[stopped 1")
        self.assertIsNone(s.screen.kept)
        self.assertNotIn("| 4: 4123 |", s.lines())
        s.type(b"fg\n")
        s.wait_for(lambda: "| 4: 4123 |" in s.lines(), "the list again")
        s.changed(b"\r")
        self.assert_stored(s, 4, "4123")

    def test_f8_finds_the_answers_that_start_as_typed(self):
        s = self.start()
        s.changed(b"4" + F8)
        self.assertEqual(answer_row(s), "4123")
        self.assertEqual(s.cursor()[1], len(SCORE_TEXT % 4) + 1)
        s.changed(F8)
        self.assertEqual(answer_row(s), "456")
        # Round again to the newest.
        s.changed(F8)
        self.assertEqual(answer_row(s), "4123")
        s.type(b"\r")
        self.assert_stored(s, 4, "4123")

    def test_f9_asks_for_an_answers_number_on_its_row(self):
        s = self.start()
        s.changed(b"5" + F9 + b"3")
        self.assertEqual(answer_row(s), "Number of an earlier answer: 3")
        s.changed(b"\r")
        self.assertEqual(answer_row(s), "789")
        # Esc leaves the answer as it was; a number out of range rings.
        s.changed(F9 + b"1" + ESCAPE)
        self.assertEqual(answer_row(s), "789")
        bells = s.raw.count(b"\a")
        s.changed(F9 + b"77\r")
        self.assertEqual(s.raw.count(b"\a"), bells + 1)
        self.assertEqual(answer_row(s), "789")
        s.type(b"\r")
        self.assert_stored(s, 4, "789")

    def test_ctrl_r_searches_the_earlier_answers(self):
        s = self.start()
        s.changed(b"9\x12")
        self.assertEqual(answer_row(s), 'Search for "":')
        s.changed(b"4")
        self.assertEqual(answer_row(s), 'Search for "4": 4123')
        self.assertEqual(s.cursor()[1], len(SCORE_TEXT % 4 + 'Search for "4'))
        s.changed(b"5")
        self.assertEqual(answer_row(s), 'Search for "45": 456')
        # Esc leaves it, Ctrl+G too: the answer as it was.
        s.changed(ESCAPE)
        self.assertEqual(answer_row(s), "9")
        s.changed(b"\x12" + b"4\x07")
        self.assertEqual(answer_row(s), "9")
        # Ctrl+R again: the next older one; Enter takes it as the answer.
        s.changed(b"\x12" + b"4\x12")
        self.assertEqual(answer_row(s), 'Search for "4": 456')
        s.type(b"\r")
        self.assert_stored(s, 4, "456")

    def test_ctrl_l_shows_the_question_and_answer_at_the_top(self):
        s = self.start()
        s.changed(b"12\x1b[D\x0c")
        self.assertEqual(s.lines(), [SCORE_TEXT % 4 + "12"] + [""] * 39)
        self.assertEqual(s.cursor(), (0, len(SCORE_TEXT % 4) + 1))
        s.type(b"3\r")
        self.assert_stored(s, 4, "132")
        self.assertEqual(s.lines()[1], SCORE_TEXT.rstrip() % 5)

    def assert_own_cursor_last(self, s):
        self.assertTrue(s.raw.rfind(OWN) > s.raw.rfind(BLOCK), s.raw[-80:])

    def test_block_cursor_while_overwriting(self):
        s = self.start()
        s.changed(b"12" + INSERT)
        self.assertTrue(s.raw.endswith(BLOCK), s.raw[-40:])
        s.changed(INSERT)
        self.assertTrue(s.raw.endswith(OWN), s.raw[-40:])
        self.assertEqual(s.raw.count(BLOCK), 1)
        s.changed(INSERT)
        s.changed(b"\x1b[D\x1b[D3\r")
        self.assert_stored(s, 4, "32")
        self.assert_own_cursor_last(s)
        # The next answer starts inserting, the cursor its own.
        s.changed(b"7")
        self.assertEqual(s.raw.count(BLOCK), 2)
        self.assertEqual(s.raw.count(OWN), 2)

    def test_block_cursor_ends_at_every_ending(self):
        endings = [
            ("end of input", lambda s: s.type(b"\x15\x04")),
            ("F6", lambda s: s.type(b"\x15" + CSI + b"17~")),
            ("end of input after text", lambda s: s.type(b"\x04\x04")),
            ("SIGTERM", lambda s: os.kill(s.pid, signal.SIGTERM)),
            ("Ctrl+C", lambda s: s.type(b"\x03")),
            ("SIGHUP", lambda s: os.kill(s.pid, signal.SIGHUP)),
        ]
        for name, end in endings:
            with self.subTest(ending=name):
                s = self.start()
                s.changed(b"12" + INSERT)
                self.assertTrue(s.raw.endswith(BLOCK))
                end(s)
                while s.pump(0.1):
                    pass
                self.assert_own_cursor_last(s)

    def test_block_cursor_given_back_while_stopped(self):
        s = self.start(argv=[sys.executable, "-c", SHELL, PROGRAM])
        s.changed(b"12" + INSERT)
        s.type(b"\x1a")
        s.wait_for_text("[stopped 1")
        self.assert_own_cursor_last(s)
        self.assertEqual(s.local_modes() & termios.ICANON, termios.ICANON)
        s.type(b"fg\n")
        s.wait_for(lambda: s.raw.rfind(BLOCK) > s.raw.rfind(OWN), "the block cursor again")
        # Still overwriting.
        s.changed(b"\x1b[D9\r")
        self.assert_stored(s, 4, "19")
        self.assert_own_cursor_last(s)


if __name__ == "__main__":
    main()
