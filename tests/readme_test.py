#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's example session is the program's own: the answers typed in it
are given to the program through a pipe, and its output, shown as a terminal
shows it (tab stops every 8 columns, the bell unseen, blanks at line ends
unseen) with each answer after its question, must be the README's text, the
banner left out, followed by the next question and the end of input.

usage: readme_test.py PROGRAM [unittest options]
"""

import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "transcripts"))
import texts as t  # noqa: E402

PROGRAM = None
README = os.path.join(HERE, "..", "README.md")
# Where the program waits for an answer: after each question and each "Try again: ".
QUESTION_END = re.compile(r"(?:screen\? |class\? |#\d+: |Try again: |\]\? )")


def example_session():
    """The indented block of the README's section "An example session"."""
    with open(README) as f:
        text = f.read()
    section = text.split("\n## An example session\n", 1)[1].split("\n## ", 1)[0]
    block = re.search(r"\n\n((?:    .*\n|\n)+)", section).group(1)
    return [line[4:] for line in block.rstrip("\n").split("\n")]


def as_shown(output, answers):
    """The output with each answer and its line end after its question, as a
    terminal shows it."""
    pieces = QUESTION_END.split(output)
    ends = QUESTION_END.findall(output)
    shown = ""
    for i, piece in enumerate(pieces):
        shown += piece
        if i < len(ends):
            shown += ends[i] + (answers[i] + "\n" if i < len(answers) else "")
    return [line.expandtabs(8).rstrip(" ") for line in shown.replace("\a", "").split("\n")]


class ExampleSession(unittest.TestCase):
    maxDiff = None

    def test_is_the_programs_output(self):
        lines = example_session()
        answers = [QUESTION_END.split(line, 1)[1] for line in lines if QUESTION_END.search(line)]
        self.assertGreater(len(answers), 5, lines)
        result = subprocess.run([PROGRAM], input=("\n".join(answers) + "\n").encode(),
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        output = result.stdout.decode()
        self.assertTrue(output.startswith(t.BANNER), output[:200])
        shown = as_shown(output[len(t.BANNER):].lstrip("\n"), answers)
        end = as_shown(t.MAXIMUM_QUESTION + t.END_OF_INPUT, [])
        self.assertEqual("\n".join(lines + end[:-1]), "\n".join(shown[:-1]))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
