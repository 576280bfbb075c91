#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Answers pasted at a terminal whose answers the program edits: each drawn
once after its own question, and the whole paste written in about as many
writes as the program made reads, not a write or two an answer.

usage: paste_posix_test.py PROGRAM [unittest options]
"""

import os
import threading
import unittest

from pty_harness import CELL_RESTORE, COLUMNS, PAINT, TITLE_RESTORE, Terminal, main, proc_values

STATISTICS = b"The average score is: "


def passes_typed(passes):
    """Passes of 28 scores, each ending with its table and statistics."""
    typed = [b"8"]
    for _ in range(passes):
        typed += [b"100"] + [b"%d" % score for score in range(1, 29)] + [b"-1", b"4"]
    return b"".join(line + b"\n" for line in typed)


def system_calls(pid):
    """The read and write calls the process made so far."""
    counts = proc_values(pid, "io")
    return int(counts["syscr"]), int(counts["syscw"])


class Paste(unittest.TestCase):
    def setUp(self):
        self.terminal = Terminal("attributes")
        self.addCleanup(self.terminal.kill)
        self.terminal.read_until(COLUMNS)

    def paste(self, typed):
        # Written from a thread: the pseudo-terminal takes a few KiB at a
        # time, as fast as the program reads them.
        writer = threading.Thread(target=self.terminal.type, args=(typed,))
        writer.start()
        return writer

    @unittest.skipUnless(os.path.exists("/proc/self/io"), "no /proc/PID/io here")
    def test_a_paste_costs_no_write_an_answer(self):
        passes = 70  # 2,241 answers
        writer = self.paste(passes_typed(passes))
        seen = b""
        for _ in range(passes):
            seen += self.terminal.read_until(STATISTICS, timeout=60)
        writer.join()
        reads, writes = system_calls(self.terminal.pid)
        # Each answer after its own question, drawn once.
        self.assertEqual(seen.count(b"Enter score for student #28: 28\r\n"), passes)
        self.assertEqual(seen.count(b"per line [1-8]? 4\r\n"), passes)
        self.assertEqual(seen.count(b"Enter score for student #"), 29 * passes)
        # The output goes out before each wait for more input: at most a
        # write a read, and a few at start.
        self.assertLessEqual(writes, reads + 8, "%d writes for %d reads" % (writes, reads))

    def test_the_end_of_input_in_a_paste_writes_what_was_held(self):
        # What follows the end of input is never read, yet it is an answer
        # typed ahead.
        self.paste(b"8\n100\n90\n-1\n1\n\x047\n").join()
        rest = self.terminal.read_rest(timeout=10)
        self.assertEqual(os.waitstatus_to_exitcode(self.terminal.wait()), 0)
        self.assertIn(b"#1: 90\r\n", rest)
        self.assertIn(b"#2: -1\r\n", rest)
        self.assertIn(b"[1-8]? 1\r\n", rest)
        self.assertIn(b"     90.000\r\n", rest)
        self.assertIn(STATISTICS + b"  90.00", rest)
        # The line end of the end of input, and the terminal given back.
        self.assertTrue(rest.endswith(b"class? \r\n" + PAINT + CELL_RESTORE + TITLE_RESTORE),
                        rest[-80:])

    def test_an_answer_with_nothing_written_after_it_is_shown_before_the_wait(self):
        # The reader skips an empty answer and writes nothing: its line end
        # is all that shows it.
        self.paste(b"8\n100\n90\n\n").join()
        self.terminal.read_until(b"#2: ")
        self.assertTrue(self.terminal.read_rest(timeout=2).startswith(b"\r\n"))


if __name__ == "__main__":
    main()
