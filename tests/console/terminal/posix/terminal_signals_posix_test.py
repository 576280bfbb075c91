#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Signals at a terminal whatever the terminal and the parent do: a
terminal that holds the program's output (Ctrl+S, or one that stops
reading) does not hold up a signal, a signal the parent ignored stays
ignored, and a stop never outlives a continue that follows it at once.

usage: terminal_signals_posix_test.py PROGRAM [unittest options]
"""

import fcntl
import os
import random
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

from pty_harness import (
    ASK_PLACE, CELL_RESTORE, COLUMNS, ENDING_SIGNALS, MAXIMUM, PROGRAM, RUNNER, SHELL, TITLE,
    TITLE_RESTORE, TRY_AGAIN, Job, Terminal, main, process_state, read_until, set_size,
    xterm_environment)

# Every signal ends or stops the run within this, from the signal.
SIGNAL_BOUND = 0.5

# A parent that ignores `signal` (as nohup does for SIGHUP, or a shell
# without job control for SIGINT and SIGQUIT), then runs the program; a
# sanitizer's runtime, where there is one, leaves the crash signals alone.
IGNORING = "import os, signal, sys; signal.signal(int(sys.argv[1]), signal.SIG_IGN); " \
           "os.environ['ASAN_OPTIONS'] = os.environ.get('ASAN_OPTIONS', '') + " \
           "':handle_segv=0:handle_sigbus=0:handle_sigfpe=0'; " \
           "os.execv(sys.argv[2], sys.argv[2:])"


def ended(letter):
    return letter in (None, "Z", "X")


def stopped(letter):
    return letter == "T"


class HeldOutput(unittest.TestCase):
    """The terminal holds the program's output while a signal comes: the
    signal still ends or stops the run at once, with the terminal's mode
    given back, and the restore written as far as the terminal takes it."""

    HOLDS = {
        "ctrl+s": lambda job: job.type(b"\x13" + b"7"),
        "reads nothing": Job.fill_output,
    }
    RELEASES = {
        "ctrl+s": lambda job: job.type(b"\x11"),
        "reads nothing": Job.drain,
    }

    def check(self, number, hold):
        job = Job(SHELL if number == signal.SIGTSTP else RUNNER)
        self.addCleanup(job.close)
        self.HOLDS[hold](job)
        os.kill(job.pid, number)
        if number == signal.SIGTSTP:
            took = job.time_to(stopped)
        else:
            took = job.time_to(ended)
        self.assertLess(took, SIGNAL_BOUND)
        self.RELEASES[hold](job)
        if number == signal.SIGTSTP:
            job.read_until(b"[stopped 1 by %d]" % number)
            self.assertEqual(job.stty(), job.modes)
            job.type(b"fg\n")
            # Continued: the program's mode, colours and title again.
            job.read_until(b"fg\r\n")
            job.read_until(TITLE)
            job.type(b"\x15\x04")
            job.read_until(b"[done 0]")
        else:
            job.read_until(b"[done ")
            self.assertEqual(job.read_until(b"]"), b"%d]" % -number)
        self.assertEqual(job.stty(), job.modes)
        return took

    def test_each_signal_with_output_held(self):
        for hold in self.HOLDS:
            for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGTSTP):
                with self.subTest(hold=hold, signal=signal.Signals(number).name):
                    took = self.check(number, hold)
                    sys.stderr.write("%s, %s: %.0f ms\n"
                                     % (hold, signal.Signals(number).name, took * 1000))


class IgnoredByTheParent(unittest.TestCase):
    def test_an_ignored_signal_stays_ignored(self):
        stops = [signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]
        for number in ENDING_SIGNALS + stops:
            with self.subTest(signal=signal.Signals(number).name):
                t = Terminal(argv=[sys.executable, "-c", IGNORING, str(int(number)),
                                        PROGRAM])
                try:
                    t.read_until(COLUMNS)
                    os.kill(t.pid, number)
                    # Nothing given back: the signal changed nothing.
                    self.assertEqual(t.read_rest(timeout=0.2), b"")
                    t.type(b"8\n")
                    t.read_until(MAXIMUM)
                    t.type(b"\x04")
                    self.assertTrue(t.read_rest().endswith(CELL_RESTORE + TITLE_RESTORE))
                    status = t.wait()
                    self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0,
                                    status)
                finally:
                    t.kill()


class TheEnd(unittest.TestCase):
    def test_what_is_typed_after_the_end_is_left_to_the_shell(self):
        # Inside GNU screen a mode change asks where the cursor is; once
        # that is answered, the end waits for nothing, and reads nothing.
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        set_size(slave, 80, 24)
        environment = xterm_environment(TERM="screen", STY="1.velmora")
        program = subprocess.Popen(
            [PROGRAM], stdin=slave, stdout=slave, stderr=slave, env=environment,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.addCleanup(program.kill)
        seen = b""
        for answer in (b"", b"abc\n"):
            # The normal mode at start, then the alert mode.
            os.write(master, answer)
            seen = read_until(master, seen, ASK_PLACE)[1]
            os.write(master, b"\x1b[5;1R")
        read_until(master, seen, TRY_AGAIN)
        os.write(master, b"\x04")
        time.sleep(0.3)
        os.write(master, b"echo X\n")
        self.assertEqual(program.wait(timeout=10), 0)
        ready, _, _ = select.select([slave], [], [], 2)
        self.assertTrue(ready, "what was typed after the end was read")
        self.assertEqual(os.read(slave, 100), b"echo X\n")


class StopThenContinue(unittest.TestCase):
    def test_a_stop_never_outlives_the_continue_after_it(self):
        # The terminal holds the output (Ctrl+S) while the stop gives it
        # back, so that the continue, within 1 ms of the stop, comes while
        # the stop is being handled.
        job = Job()
        self.addCleanup(job.close)
        left_stopped = 0
        for _ in range(100):
            job.type(b"\x13")
            time.sleep(0.02)  # the terminal takes Ctrl+S in its own time
            os.kill(job.pid, signal.SIGTSTP)
            end = time.perf_counter() + random.uniform(0, 0.001)
            while time.perf_counter() < end:
                pass
            os.kill(job.pid, signal.SIGCONT)
            job.type(b"\x11")
            try:
                # Shown again once the stop's handling is over.
                job.read_until(TITLE, timeout=0.5)
            except AssertionError:
                pass
            if stopped(process_state(job.pid)):
                left_stopped += 1
                os.kill(job.pid, signal.SIGCONT)
                job.read_until(TITLE)
        self.assertEqual(left_stopped, 0, "left stopped after %d of 100 pairs" % left_stopped)
        # Still answering.
        job.type(b"8\n")
        job.read_until(MAXIMUM)
        job.type(b"\x04")
        job.read_until(b"[done 0]")


if __name__ == "__main__":
    main()
