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
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_posix_test as base  # noqa: E402
from terminal_posix_test import (  # noqa: E402
    ATTRIBUTES, CELL_NORMAL, CELL_RESTORE, COLUMNS, ENDING_SIGNALS, MAXIMUM, QUERY, SHELL, TITLE, TITLE_RESTORE)

# Every signal ends or stops the run within this, from the signal.
SIGNAL_BOUND = 0.5

# A parent that ignores `signal` (as nohup does for SIGHUP, or a shell
# without job control for SIGINT and SIGQUIT), then runs the program; a
# sanitizer's runtime, where there is one, leaves the crash signals alone.
IGNORING = "import os, signal, sys; signal.signal(int(sys.argv[1]), signal.SIG_IGN); " \
           "os.environ['ASAN_OPTIONS'] = os.environ.get('ASAN_OPTIONS', '') + " \
           "':handle_segv=0:handle_sigbus=0:handle_sigfpe=0'; " \
           "os.execv(sys.argv[2], sys.argv[2:])"

# A parent in the terminal's session that runs the program as its
# foreground job and waits only for its end: stops and continues are the
# test's to send and to see.
RUNNER = r"""
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(pid, 0)
os.write(1, b"[done %d]\n" % os.waitstatus_to_exitcode(status))
"""


def state(pid):
    """The process's state letter (R, S, T, Z...), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def child_of(pid, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
            if children:
                return int(children[0])
        except FileNotFoundError:
            pass
        time.sleep(0.005)
    raise AssertionError("no child of %d" % pid)


class Job:
    """The program as the foreground job of `parent` (SHELL or RUNNER) on a
    pseudo-terminal of the test's own, whose slave the test keeps open, so
    that `stty -g` can be read on it at any time."""

    def __init__(self, parent=RUNNER):
        self.master, self.slave = os.openpty()
        self.modes = self.stty()

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [sys.executable, "-c", parent, base.PROGRAM], stdin=self.slave, stdout=self.slave,
            stderr=self.slave, env=base.xterm_environment(), start_new_session=True,
            preexec_fn=controlling_terminal)
        self.pid = child_of(self.process.pid)
        self.seen = b""
        self.read_until(QUERY)
        self.type(ATTRIBUTES)
        self.read_until(COLUMNS)

    def stty(self):
        return subprocess.run(["stty", "-g"], stdin=self.slave, capture_output=True,
                              check=True).stdout

    def type(self, keys):
        os.write(self.master, keys)

    def read_until(self, wanted, timeout=10):
        text, self.seen = base.read_until(self.master, self.seen, wanted, timeout)
        return text

    def fill_output(self):
        """Types rejected answers, without reading what the program writes,
        until the terminal holds the program's output: the program no
        longer reads what is typed."""
        os.set_blocking(self.master, False)
        answers = b"x\n" * 256
        last = time.monotonic()
        try:
            while time.monotonic() - last < 0.5:
                try:
                    os.write(self.master, answers)
                    last = time.monotonic()
                except BlockingIOError:
                    time.sleep(0.01)
        finally:
            os.set_blocking(self.master, True)

    def drain(self):
        """Reads again, and drops what was typed ahead meanwhile, as the
        shell would read it after a stop."""
        termios.tcflush(self.slave, termios.TCIFLUSH)
        while select.select([self.master], [], [], 0)[0]:
            self.seen += os.read(self.master, 65536)

    def time_to(self, accepts, timeout=5):
        """Seconds until the program's state satisfies `accepts`."""
        start = time.monotonic()
        while not accepts(state(self.pid)):
            if time.monotonic() - start > timeout:
                raise AssertionError("state %r after %.1f s" % (state(self.pid), timeout))
            time.sleep(0.001)
        return time.monotonic() - start

    def close(self):
        for pid in (self.pid, self.process.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()
        os.close(self.master)
        os.close(self.slave)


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
                t = base.Terminal(argv=[sys.executable, "-c", IGNORING, str(int(number)),
                                        base.PROGRAM])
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
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        environment = dict(base.xterm_environment(), TERM="screen", STY="1.velmora")
        program = subprocess.Popen(
            [base.PROGRAM], stdin=slave, stdout=slave, stderr=slave, env=environment,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.addCleanup(program.kill)
        seen = b""
        for answer in (b"", b"abc\n"):
            # The normal mode at start, then the alert mode.
            os.write(master, answer)
            seen = base.read_until(master, seen, b"\x1b[6n")[1]
            os.write(master, b"\x1b[5;1R")
        base.read_until(master, seen, b"Try again: ")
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
            if stopped(state(job.pid)):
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
    base.PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
