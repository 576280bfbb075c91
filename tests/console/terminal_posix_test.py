#!/usr/bin/env python3
"""The program on a real pseudo-terminal and on pipes: the colour and title
sequences at the moments they belong to, the terminal given back however the
run ends, flat memory over a long run, and a quiet end on a closed pipe.

usage: terminal_posix_test.py PROGRAM [unittest options]
"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = None

NORMAL = b"\x1b[0;34;103m\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a"
ALERT = b"\x1b[0;31;106m\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a"
TITLE = b"\x1b[22;0t\x1b]2;Velmora - by QUORVANE\a"
RESTORE = b"\x1b[0m\x1b]110\a\x1b]111\a\x1b[23;0t"

COLUMNS = b"What is the maximun number of columns that can FIT in your screen? "
MAXIMUM = b"What is the maximum possible student score for this class? "
TRY_AGAIN = b"Try again: "

ONE_PASS = b"100\n90\n80\n-1\n2\n"
SEPARATOR = b"\t\t ************************ \n"


class Terminal:
    """The program running on a pseudo-terminal, driven like a user would."""

    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(PROGRAM, [PROGRAM])
        self.seen = b""

    def read_until(self, wanted, timeout=10):
        end = time.monotonic() + timeout
        while wanted not in self.seen:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in %r" % (wanted, self.seen[-300:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:  # the program has ended
                    chunk = b""
                if not chunk:
                    raise AssertionError("ended before %r: %r" % (wanted, self.seen[-300:]))
                self.seen += chunk
        at = self.seen.index(wanted) + len(wanted)
        text, self.seen = self.seen[:at], self.seen[at:]
        return text

    def read_rest(self, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                self.seen += chunk
        text, self.seen = self.seen, b""
        return text

    def type(self, text):
        os.write(self.fd, text)

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status


class ColourMoments(unittest.TestCase):
    def setUp(self):
        self.terminal = Terminal()

    def tearDown(self):
        try:
            os.kill(self.terminal.pid, signal.SIGKILL)
            self.terminal.wait()
        except (ProcessLookupError, ChildProcessError, OSError):
            pass

    def test_start_up_sets_colours_then_title_then_banner(self):
        text = self.terminal.read_until(COLUMNS)
        self.assertTrue(text.startswith(NORMAL + TITLE + b"\r\n\t     This program"), text[:120])
        self.assertEqual(text.count(b"\x1b"), NORMAL.count(b"\x1b") + TITLE.count(b"\x1b"))

    def test_colours_follow_rejections_and_acceptances(self):
        steps = [
            # A rule failure: the alert colours, then the message.
            (b"0", ALERT + b"\a\t NUMBER OF COLUMNS must be a POSITIVE number. " + TRY_AGAIN),
            # Still in alert: an unreadable answer changes nothing.
            (b"x", b"\a\t     Invalid input. Please enter a number. " + TRY_AGAIN),
            # Accepted: the normal colours before anything else is written.
            (b"8", NORMAL + b"\r\n\r\n" + MAXIMUM),
            # The reader's own message: the bell, then the alert colours.
            (b"abc", b"\a\t " + ALERT + b"    Invalid input. Please enter a number. " + TRY_AGAIN),
            # A readable value that the rule rejects: normal after the
            # reading, alert again for the rejection.
            (b"-5", NORMAL + ALERT + b"\a\t     Invalid MAX STUDENT SCORE. Please enter a number "
             b"more than 0. " + TRY_AGAIN),
            (b"100", NORMAL + b"\r\n\r\nEnter the students' scores."),
        ]
        t = self.terminal
        t.read_until(COLUMNS)
        for typed, expected in steps:
            t.type(typed + b"\n")
            self.assertEqual(t.read_until(expected), typed + b"\r\n" + expected)

    def test_end_of_input_gives_the_terminal_back(self):
        t = self.terminal
        t.read_until(COLUMNS)
        t.type(b"8\n")
        t.read_until(MAXIMUM)
        t.type(b"\x04")
        self.assertEqual(t.read_rest(), b"\r\n" + RESTORE)
        status = t.wait()
        self.assertTrue(os.WIFEXITED(status))
        self.assertEqual(os.WEXITSTATUS(status), 0)

    def test_stop_and_continue(self):
        t = self.terminal
        t.read_until(COLUMNS)
        t.type(b"0\n")
        t.read_until(TRY_AGAIN)
        os.kill(t.pid, signal.SIGTSTP)
        # The terminal is given back while stopped, and shows the program's
        # mode and title again when it goes on.
        self.assertEqual(t.read_until(TITLE), RESTORE + ALERT + TITLE)
        os.kill(t.pid, signal.SIGCONT)
        t.type(b"8\n")
        t.read_until(MAXIMUM)


class EndingSignals(unittest.TestCase):
    def check_ends_by(self, signal_number, send):
        t = Terminal()
        t.read_until(COLUMNS)
        t.type(b"0\n")
        t.read_until(TRY_AGAIN)
        send(t)
        # The terminal echoes a typed ^C or ^\ itself, after it has sent the
        # signal: that echo may come before or after the program's last write.
        text = t.read_rest().replace(b"^C", b"").replace(b"^\\", b"")
        self.assertTrue(text.endswith(RESTORE), text[-80:])
        status = t.wait()
        self.assertTrue(os.WIFSIGNALED(status), status)
        self.assertEqual(os.WTERMSIG(status), signal_number)

    def test_ctrl_c(self):
        self.check_ends_by(signal.SIGINT, lambda t: t.type(b"\x03"))

    def test_sigterm(self):
        self.check_ends_by(signal.SIGTERM, lambda t: os.kill(t.pid, signal.SIGTERM))

    def test_sighup(self):
        self.check_ends_by(signal.SIGHUP, lambda t: os.kill(t.pid, signal.SIGHUP))

    def test_ctrl_backslash(self):
        self.check_ends_by(signal.SIGQUIT, lambda t: t.type(b"\x1c"))


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class Pipes(unittest.TestCase):
    def test_no_sequences_on_a_pipe(self):
        result = subprocess.run([PROGRAM], input=b"0\n8\n", capture_output=True, timeout=10)
        self.assertNotIn(b"\x1b", result.stdout)
        self.assertEqual(result.stderr, b"")

    def test_memory_stays_flat_over_many_passes(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        separators = [0]
        condition = threading.Condition()

        def drain():
            tail = b""
            while True:
                chunk = process.stdout.read1(65536)
                if not chunk:
                    return
                text = tail + chunk
                with condition:
                    separators[0] += text.count(SEPARATOR)
                    condition.notify_all()
                tail = text[-len(SEPARATOR):]

        reader = threading.Thread(target=drain)
        reader.start()

        def run_passes(count, total):
            process.stdin.write(ONE_PASS * count)
            process.stdin.flush()
            with condition:
                self.assertTrue(condition.wait_for(lambda: separators[0] >= total, timeout=60))

        process.stdin.write(b"3\n")
        run_passes(1000, 1000)
        early = peak_memory_kb(process.pid)
        run_passes(20000, 21000)
        late = peak_memory_kb(process.pid)
        process.stdin.close()
        reader.join()
        process.stdout.close()
        process.wait()
        self.assertLess(late - early, 256, "peak memory grew from %d kB to %d kB" % (early, late))

    def test_each_question_arrives_before_the_program_waits(self):
        # A client that answers only what it has read: if anything the
        # program writes before it waits were held back, both would wait.
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        answers = [b"abc", b"0", b"2.5", b"3", b"x", b"-1", b"100", b"101", b"y", b"90",
                   b"80", b"-1", b"0", b"9", b"2"] + [b"100"] + [b"50"] * 30 + [b"4", b"3"]
        endings = []
        try:
            for answer in answers:
                endings.append(self.read_until_waiting(process.stdout.fileno()))
                process.stdin.write(answer + b"\n")
                process.stdin.flush()
            endings.append(self.read_until_waiting(process.stdout.fileno()))
        finally:
            process.kill()
            process.wait()
            process.stdin.close()
            process.stdout.close()
        self.assertEqual(endings[:4], [b"screen? ", b"Try again: ", b"Try again: ", b"Try again: "])
        self.assertEqual(endings[-1], b"class? ")
        self.assertEqual(len(endings), len(answers) + 1)

    def read_until_waiting(self, fd):
        """What the program wrote before it waits, up to its question's end."""
        seen = b""
        while not (seen.endswith(b": ") or seen.endswith(b"? ")):
            ready, _, _ = select.select([fd], [], [], 5)
            self.assertTrue(ready, "the program waits with its question unwritten: %r"
                            % seen[-200:])
            chunk = os.read(fd, 65536)
            self.assertTrue(chunk, "the program ended")
            seen += chunk
        return seen[-11:] if seen.endswith(b"Try again: ") else seen.rsplit(b" ", 2)[-2] + b" "

    def run_into_closed_pipe(self, preexec=None):
        with tempfile.TemporaryFile() as answers:
            answers.write(b"3\n" + ONE_PASS * 100000)
            answers.seek(0)
            process = subprocess.Popen([PROGRAM], stdin=answers, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, preexec_fn=preexec)
            process.stdout.readline()
            process.stdout.close()  # as head -1 does
            start = time.monotonic()
            returncode = process.wait(timeout=10)
            self.assertLess(time.monotonic() - start, 2)
            self.assertEqual(returncode, -signal.SIGPIPE)
            self.assertEqual(process.stderr.read(), b"")
            process.stderr.close()

    def test_closed_pipe_ends_the_program_quietly(self):
        self.run_into_closed_pipe()

    def test_closed_pipe_ends_it_even_when_the_signal_was_ignored(self):
        self.run_into_closed_pipe(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
