#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program under Wine, at a console (Wine makes one of a
pseudo-terminal): which color and title commands it runs, counted from
Wine's process trace. The console shows a mode only when the program is
about to wait, so two rejections in a row cost one color command, and a
scripted session with output to a file costs none.

usage: terminal_win32_test.py PROGRAM.exe WINE [unittest options]
"""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "posix"))
from pty_harness import PROGRAM, WINDOW_TITLE, main, read_until, spawn  # noqa: E402

WINE = None
COMMAND = re.compile(rb'CreateProcessInternalW app .*cmdline L"[^"]*cmd\.exe /c (color \w+|title [^"]*)"')


def trace_contents(trace_file):
    trace_file.seek(0)
    return trace_file.read()


def commands(trace):
    return [match.decode() for match in COMMAND.findall(trace)]


class Console(unittest.TestCase):
    def test_two_rejections_in_a_row_cost_one_color_command(self):
        # Wine's trace goes to a file: a pipe could fill up, or be held open
        # by a wineserver that the run started.
        trace_file = tempfile.TemporaryFile()

        def console():
            # Enter stays a carriage return, whenever Wine's console takes
            # the terminal over.
            modes = termios.tcgetattr(0)
            modes[0] &= ~termios.ICRNL
            termios.tcsetattr(0, termios.TCSANOW, modes)
            os.dup2(trace_file.fileno(), 2)

        pid, fd = spawn([WINE, PROGRAM], dict(os.environ, WINEDEBUG="+process"),
                        before_exec=console)
        try:
            seen = read_until(fd, b"", b"FIT in your screen? ", timeout=60)[1]
            # A rule failure, then a readable answer the rule fails again.
            for answer, wanted in ((b"0", b"Try again: "), (b"-3", b"Try again: "),
                                   (b"8", b"for this class? ")):
                os.write(fd, answer + b"\r")
                seen = read_until(fd, seen, wanted, timeout=60)[1]
            # The last change runs just after the question is written. (Wine's
            # console drops a typed Ctrl+Z, so the run is ended from outside.)
            end = time.monotonic() + 60
            while len(commands(trace_contents(trace_file))) < 4 and time.monotonic() < end:
                time.sleep(0.2)
            time.sleep(1)  # no command is to follow
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(fd)
            trace = trace_contents(trace_file)
            trace_file.close()
        self.assertEqual(commands(trace),
                         ["title " + WINDOW_TITLE, "color E1", "color b4", "color E1"])

    def test_a_scripted_session_runs_no_command(self):
        typed = b"abc\n0\n8\n" + b"x\n-1\n100\n50\n150\n-1\n1\n" * 200
        with tempfile.TemporaryFile() as answers:
            answers.write(typed)
            answers.seek(0)
            result = subprocess.run([WINE, PROGRAM], stdin=answers, capture_output=True,
                                    env=dict(os.environ, WINEDEBUG="+process"), timeout=120)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(commands(result.stderr), [])
        self.assertIn(b"Invalid input", result.stdout)


class Pipes(unittest.TestCase):
    def test_a_client_that_answers_each_question_sees_it(self):
        # Wine's pipes from the host cannot be peeked: the program cannot tell
        # whether an answer is waiting, so it shows each question first.
        steps = [(b"FIT in your screen? ", b"8"), (b"for this class? ", b"100"),
                 (b"student #1: ", b"abc"), (b"Try again: ", b"90"),
                 (b"student #2: ", b"-1"), (b"[1-8]? ", b"1"), (b"for this class? ", None)]
        client = subprocess.Popen([WINE, PROGRAM], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen = b""
        shown = 0
        try:
            for question, answer in steps:
                end = time.monotonic() + 60
                while question not in seen:
                    ready, _, _ = select.select([client.stdout], [], [],
                                                max(end - time.monotonic(), 0))
                    if not ready:
                        break
                    chunk = os.read(client.stdout.fileno(), 65536)
                    if not chunk:
                        break
                    seen += chunk
                if question not in seen:
                    break
                shown += 1
                seen = seen[seen.index(question) + len(question):]
                if answer is not None:
                    client.stdin.write(answer + b"\n")
                    client.stdin.flush()
        finally:
            client.kill()
            client.wait()
            client.stdin.close()
            client.stdout.close()
        self.assertEqual(shown, len(steps))


if __name__ == "__main__":
    WINE = sys.argv.pop(2)
    main()
