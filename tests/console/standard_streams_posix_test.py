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
import tempfile
import threading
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


def answers(passes):
    """Typed answers for many passes, each with a table and statistics."""
    return b"8\n" + b"100\n90\n80.5\n100\n-1\n3\n" * passes


def reference_output(typed):
    return subprocess.run([PROGRAM], input=typed, capture_output=True, timeout=30).stdout


def run_to_end(stdin, stdout, timeout=30):
    """Status and CPU seconds of a run with the given descriptors."""
    pid = os.fork()
    if pid == 0:
        os.dup2(stdin, 0)
        os.dup2(stdout, 1)
        os.execv(PROGRAM, [PROGRAM])
    end = time.monotonic() + timeout
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            return status, usage.ru_utime + usage.ru_stime
        if time.monotonic() > end:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            raise AssertionError("still running after %s s" % timeout)
        time.sleep(0.01)


class NonBlockingDescriptors(unittest.TestCase):
    """A parent may share a descriptor that it made non-blocking: reads and
    writes that would wait fail with EAGAIN, and the program must wait for
    them, not end the run nor spin."""

    def check_run(self, status, cpu_seconds, output, typed):
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)
        self.assertEqual(output, reference_output(typed))
        # The run waited most of a second; a busy loop would use all of it.
        self.assertLess(cpu_seconds, 0.2)

    def test_slow_writer_on_non_blocking_input(self):
        typed = answers(200)
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        out_read, out_write = os.pipe()
        output = bytearray()

        def drain():
            while chunk := os.read(out_read, 1 << 16):
                output.extend(chunk)

        reader = threading.Thread(target=drain)
        reader.start()

        def feed():
            step = len(typed) // 8 + 1
            for at in range(0, len(typed), step):
                time.sleep(0.1)
                os.write(write_end, typed[at:at + step])
            os.close(write_end)

        feeder = threading.Thread(target=feed)
        feeder.start()
        status, cpu = run_to_end(read_end, out_write)
        os.close(read_end)
        os.close(out_write)
        feeder.join()
        reader.join()
        os.close(out_read)
        self.check_run(status, cpu, bytes(output), typed)

    def test_late_reader_on_non_blocking_output(self):
        typed = answers(600)
        with tempfile.TemporaryFile() as source:
            source.write(typed)
            source.seek(0)
            out_read, out_write = os.pipe()
            os.set_blocking(out_write, False)
            output = bytearray()

            def drain():
                time.sleep(0.8)
                while chunk := os.read(out_read, 1 << 16):
                    output.extend(chunk)

            reader = threading.Thread(target=drain)
            reader.start()
            status, cpu = run_to_end(source.fileno(), out_write)
            os.close(out_write)
            reader.join()
            os.close(out_read)
        self.assertGreater(len(output), 1 << 17)
        self.check_run(status, cpu, bytes(output), typed)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
