#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The whole program's command line: what --help and --version write and how
they end, and the answer to any other argument, on pipes and at a terminal.

usage: command_line_test.py PROGRAM VERSION [unittest options]
"""

import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "console", "terminal",
                                "posix"))
from pty_harness import PROGRAM, main, read_all, spawn  # noqa: E402

VERSION = None
TIMEOUT_SECONDS = 10


def run(arguments, **options):
    options.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run([PROGRAM] + arguments, capture_output=True, timeout=TIMEOUT_SECONDS,
                          **options)


class Answers(unittest.TestCase):
    def test_help_in_this_systems_terms(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: velmora\n"), result.stdout)
        text = result.stdout.decode()
        self.assertIn("Ctrl+D at a terminal", text)
        self.assertTrue(text.endswith(
            "\nFull manual: man velmora, or make man in the source tree\n"), text)
        for line in text.splitlines():
            self.assertLessEqual(len(line), 79, line)
        self.assertEqual(result.stderr, b"")

    def test_version_is_the_projects(self):
        result = run(["--version"])
        self.assertEqual(result.returncode, 0)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], "velmora " + VERSION)
        self.assertIn("License: MIT", result.stdout.decode())
        self.assertEqual(result.stderr, b"")

    def test_manual_names_the_same_version(self):
        # The build's manual page, configured beside the program.
        manual = os.path.join(os.path.dirname(PROGRAM), "velmora.1")
        with open(manual) as f:
            title = next(line for line in f if line.startswith(".TH"))
        self.assertRegex(title, r'^\.TH VELMORA 1 \d{4}-\d{2}-\d{2} "velmora %s" '
                         % re.escape(VERSION))

    def test_bad_arguments(self):
        unrecognised = "velmora: unrecognised argument '%s'\n"
        alone = "velmora: '%s' must be the only argument\n"
        for arguments, message in [(["-x"], unrecognised % "-x"),
                                   (["extra", "args"], unrecognised % "extra"),
                                   (["-"], unrecognised % "-"), (["--"], unrecognised % "--"),
                                   (["--help", "x"], alone % "--help"),
                                   (["--help", "--version"], alone % "--help"),
                                   (["--version", "--help"], alone % "--version")]:
            with self.subTest(arguments=arguments):
                result = run(arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), message + "Try 'velmora --help'.\n")

    def test_bad_argument_escapes_control_characters_only(self):
        # Both sides of each edge of the escaped range, and spaces.
        for byte, named in [(0x01, b"\\x01"), (0x1f, b"\\x1f"), (0x20, b" "), (0x21, b"!"),
                            (0x7e, b"~"), (0x7f, b"\\x7f"), (0x80, b"\x80"), (0xff, b"\xff")]:
            with self.subTest(byte=byte):
                result = run([b"a" + bytes([byte]) + b" b"])
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"velmora: unrecognised argument 'a" + named
                                 + b" b'\nTry 'velmora --help'.\n")

    def test_answers_without_reading_input(self):
        # Standard input left open and silent: a read would wait forever.
        read_end, write_end = os.pipe()
        try:
            for option in ["--help", "--version", "-x"]:
                with self.subTest(option=option):
                    self.assertIn(run([option], stdin=read_end).returncode, (0, 2))
        finally:
            os.close(read_end)
            os.close(write_end)

    def test_answers_with_no_standard_input_at_all(self):
        result = run(["--help"], stdin=None, preexec_fn=lambda: os.close(0))
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: velmora\n"))

    def test_full_disk_is_an_error(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM, "--help"], stdin=subprocess.DEVNULL, stdout=full,
                                    stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         b"velmora: cannot write standard output: No space left on device\n")


class AtATerminal(unittest.TestCase):
    def run_on_terminal(self, arguments):
        """What the program writes at a terminal, read to its end, and its status."""
        pid, fd = spawn([PROGRAM] + arguments, dict(os.environ))
        end = time.monotonic() + TIMEOUT_SECONDS
        try:
            seen = read_all(fd, TIMEOUT_SECONDS)
            while time.monotonic() < end:
                ended, status = os.waitpid(pid, os.WNOHANG)
                if ended:
                    return seen, os.waitstatus_to_exitcode(status)
                time.sleep(0.01)
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            self.fail("still running with %r: %r" % (arguments, seen[-200:]))
        finally:
            os.close(fd)

    def test_help_writes_only_its_text_and_ends(self):
        seen, code = self.run_on_terminal(["--help"])
        self.assertEqual(code, 0)
        self.assertTrue(seen.startswith(b"Usage: velmora\r\n"), seen[:80])
        self.assertNotIn(b"\x1b", seen)

    def test_bad_argument_writes_no_sequences(self):
        seen, code = self.run_on_terminal(["-x"])
        self.assertEqual(code, 2)
        self.assertEqual(seen, b"velmora: unrecognised argument '-x'\r\nTry 'velmora --help'.\r\n")


if __name__ == "__main__":
    VERSION = sys.argv.pop(2)
    main()
