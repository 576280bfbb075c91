#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program's standard input and output as a shell gives them: missing,
a folder, a full device, input that never ends. Each failure ends the run
with status 1 and one line on standard error, never with an abort.

usage: standard_streams_posix_test.py PROGRAM [unittest options]
"""

import os
import subprocess
import sys
import time
import unittest

PROGRAM = None
END_OF_RUN = b"FIT in your screen? \n"


def run(stdin, stdout, timeout=5):
    """Status and standard error of a run with the given descriptors (None
    leaves the descriptor closed)."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        os.dup2(write_end, 2)
        for fd, target in ((0, stdin), (1, stdout)):
            if target is None:
                os.close(fd)
            else:
                os.dup2(target, fd)
        os.execv(PROGRAM, [PROGRAM])
    os.close(write_end)
    end = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > end:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            raise AssertionError("still running after %s s" % timeout)
        time.sleep(0.01)
    with os.fdopen(read_end, "rb") as errors:
        return status, errors.read()


def opened(path, flags):
    return os.open(path, flags)


class Failures(unittest.TestCase):
    def check(self, status, errors, message):
        self.assertTrue(os.WIFEXITED(status), "ended by signal %d" % os.WTERMSIG(status)
                        if os.WIFSIGNALED(status) else status)
        self.assertEqual(os.WEXITSTATUS(status), 1)
        self.assertEqual(errors, b"velmora: " + message + b"\n")

    def test_no_standard_input(self):
        with open(os.devnull, "wb") as sink:
            status, errors = run(None, sink.fileno())
        self.check(status, errors, b"cannot read standard input: Bad file descriptor")

    def test_folder_as_input(self):
        folder = os.open("/", os.O_RDONLY)
        try:
            with open(os.devnull, "wb") as sink:
                status, errors = run(folder, sink.fileno())
        finally:
            os.close(folder)
        self.check(status, errors, b"cannot read standard input: Is a directory")

    def test_read_error_ends_the_run_as_its_end_does(self):
        folder = os.open("/", os.O_RDONLY)
        read_end, write_end = os.pipe()
        try:
            status, errors = run(folder, write_end)
            os.close(write_end)
            with os.fdopen(read_end, "rb") as output:
                text = output.read()
        finally:
            os.close(folder)
        self.check(status, errors, b"cannot read standard input: Is a directory")
        self.assertTrue(text.endswith(END_OF_RUN), text[-60:])

    def test_no_standard_output(self):
        status, errors = run(os.open(os.devnull, os.O_RDONLY), None)
        self.check(status, errors, b"cannot write standard output: Bad file descriptor")

    def test_full_device_with_input_that_ends(self):
        with open("/dev/full", "wb") as full, open(os.devnull, "rb") as empty:
            status, errors = run(empty.fileno(), full.fileno())
        self.check(status, errors, b"cannot write standard output: No space left on device")

    def test_full_device_with_input_that_never_ends(self):
        answers = subprocess.Popen(["yes", "5"], stdout=subprocess.PIPE)
        try:
            with open("/dev/full", "wb") as full:
                start = time.monotonic()
                status, errors = run(answers.stdout.fileno(), full.fileno(), timeout=5)
                self.assertLess(time.monotonic() - start, 1)
        finally:
            answers.kill()
            answers.wait()
            answers.stdout.close()
        self.check(status, errors, b"cannot write standard output: No space left on device")

    def test_input_that_ends_is_success(self):
        with open(os.devnull, "rb") as empty:
            result = subprocess.run([PROGRAM], stdin=empty, capture_output=True, timeout=5)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(END_OF_RUN))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
