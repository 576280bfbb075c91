#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program's standard input and output as a shell gives them: missing,
a folder, a full device, input that never ends. Each failure ends the run
with status 1 and one line on standard error, never with an abort.

usage: standard_streams_posix_test.py PROGRAM [unittest options]
"""

import fcntl
import os
import resource
import signal
import subprocess
import sys
import struct
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "terminal", "posix"))
from pty_harness import COLUMNS, PROGRAM, main, process_state, wait_until  # noqa: E402

# The first question, then the end of input's line end.
END_OF_RUN = COLUMNS + b"\n"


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


def bytes_in_pipe(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


class InterruptedWrites(unittest.TestCase):
    """A write of standard output that a stop interrupts while it waits for
    room in a full pipe returns short: the rest must still be written, every
    byte once."""

    # Rejections of a long line of letters: one block of tens of kilobytes
    # for each block of input read, many times the pipe's capacity.
    TYPED = b"8\n" + (b"z" * (1 << 22) + b"\n") + b"5\n"

    def check_stops(self, stop_signal):
        expected = reference_output(self.TYPED)
        self.assertGreater(len(expected), 1 << 21)
        with tempfile.TemporaryFile() as source:
            source.write(self.TYPED)
            source.seek(0)
            out_read, out_write = os.pipe()
            capacity = fcntl.fcntl(out_read, fcntl.F_GETPIPE_SZ)
            pid = os.fork()
            if pid == 0:
                # A group of its own, with its parent outside it, so that a
                # stop from the keyboard's signals is not discarded.
                os.setpgid(0, 0)
                os.dup2(source.fileno(), 0)
                os.dup2(out_write, 1)
                os.execv(PROGRAM, [PROGRAM])
            os.close(out_write)
            output = bytearray()
            try:
                # The pipe is full when less than a page is left.
                full = capacity - 4096
                for _ in range(12):
                    # Blocked in a write to the full pipe...
                    wait_until(lambda: bytes_in_pipe(out_read) > full
                               and process_state(pid) == "S", "a blocked write")
                    # ...which takes some bytes once room is made, then waits
                    # again, and is stopped there.
                    output.extend(os.read(out_read, capacity // 4))
                    wait_until(lambda: bytes_in_pipe(out_read) > full, "the write to go on")
                    os.kill(pid, stop_signal)
                    wait_until(lambda: process_state(pid) == "T", "the stop")
                    time.sleep(0.01)
                    os.kill(pid, signal.SIGCONT)
                while chunk := os.read(out_read, 1 << 16):
                    output.extend(chunk)
            except BaseException:
                os.kill(pid, signal.SIGKILL)
                raise
            finally:
                _, status = os.waitpid(pid, 0)
                os.close(out_read)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertEqual(len(output), len(expected))
        if output != expected:
            self.fail("output differs at byte %d"
                      % next(i for i, (a, b) in enumerate(zip(output, expected)) if a != b))

    def test_stopped_and_continued(self):
        self.check_stops(signal.SIGSTOP)

    def test_stopped_from_the_keyboard(self):
        self.check_stops(signal.SIGTSTP)


class FileSizeLimit(unittest.TestCase):
    """A file that may not grow past a limit: the write that crosses it
    writes what fits and returns short, the next one fails. The bytes before
    the limit are the run's, each once; the run ends with status 1."""

    def test_output_cut_at_the_limit(self):
        typed = answers(3000)
        expected = reference_output(typed)
        for limit in [1, 4096 + 7, (1 << 16) - 1, 1 << 16, (1 << 16) + 1, 200003]:
            with self.subTest(limit=limit), tempfile.TemporaryFile() as source, \
                    tempfile.TemporaryFile() as sink:
                source.write(typed)
                source.seek(0)
                err_read, err_write = os.pipe()
                pid = os.fork()
                if pid == 0:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                    os.dup2(source.fileno(), 0)
                    os.dup2(sink.fileno(), 1)
                    os.dup2(err_write, 2)
                    os.execv(PROGRAM, [PROGRAM])
                os.close(err_write)
                with os.fdopen(err_read, "rb") as errors:
                    message = errors.read()
                _, status = os.waitpid(pid, 0)
                sink.seek(0)
                written = sink.read()
                self.assertEqual(os.waitstatus_to_exitcode(status), 1)
                self.assertEqual(message, b"velmora: cannot write standard output: "
                                 b"File too large\n")
                self.assertEqual(len(written), limit)
                self.assertTrue(written == expected[:limit])


if __name__ == "__main__":
    main()
