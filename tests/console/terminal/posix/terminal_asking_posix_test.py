#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The question the program asks the terminal at start, on a real
pseudo-terminal where the test plays the terminal: how long the program
waits for the replies, the answers typed meanwhile, the reported colours
given back at the end, and the environments that change what is asked.

usage: terminal_asking_posix_test.py PROGRAM [unittest options]
"""

import os
import re
import signal
import termios
import threading
import time
import unittest

from pty_harness import (
    ATTRIBUTES, BANNER_WORDS, CELL_NORMAL, COLUMNS, LOADING, MAXIMUM, QUERY, QUERY_AGAIN,
    REPORTED, SCORE, SCREEN_TITLE_RESTORE, SECONDARY_ATTRIBUTES, TAKEN, TITLE, TITLE_RESTORE,
    TRIAL, TRY_AGAIN, WINDOW_NORMAL, Terminal, WaitLog, after_last_read, check_waits_bounded,
    main, patient_environment, process_state, spawn, wait_until, waits, xterm_environment)

ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\a\x1b]*(\a|\x1b\\)")


class Run(Terminal):
    """The program on a pseudo-terminal, started as the other terminal tests
    start it but answered by the test itself. `typed_at_exec` is typed, and
    echoed by the terminal, before the program starts."""

    def __init__(self, environment=None, typed_at_exec=b""):
        go_read, go_write = os.pipe()

        def when_told():
            os.close(go_write)
            os.read(go_read, 1)

        self.pid, self.fd = spawn(env=xterm_environment(**(environment or {})),
                                  before_exec=when_told)
        os.close(go_read)
        self.seen = b""
        self.started = False
        if typed_at_exec:
            os.write(self.fd, typed_at_exec)
            # In the input queue once the terminal has echoed it.
            self.read_until(typed_at_exec.replace(b"\n", b"\r\n"))
        os.write(go_write, b"x")
        os.close(go_write)

    def read_to_end(self, timeout=10):
        """All the program writes until it ends: the text, and when it ended."""
        end = time.monotonic() + timeout
        while self.read_some(0.01):
            if time.monotonic() > end:
                raise AssertionError("still running: %r" % self.seen[-300:])
        ended = time.monotonic()
        text, self.seen = self.seen, b""
        return text, ended

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        self.pid = None
        return status

    def close(self):
        if self.pid is not None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(self.fd)


class Trickle:
    """Writes `piece` to the terminal every `interval` seconds from another
    thread, until stopped: a terminal that keeps sending without ever
    answering the device attributes."""

    def __init__(self, fd, piece, interval=0.005):
        self.stopped = threading.Event()

        def run():
            while not self.stopped.wait(interval):
                try:
                    os.write(fd, piece)
                except OSError:
                    return

        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()

    def stop(self):
        self.stopped.set()
        self.thread.join()


class Case(unittest.TestCase):
    def start(self, **kwargs):
        run = Run(**kwargs)
        self.addCleanup(run.close)
        return run

    def asked(self, **kwargs):
        """A run that has asked the terminal; when it asked."""
        run = self.start(**kwargs)
        run.read_until(QUERY)
        return run, time.monotonic()


class TheWaitForTheReplies(Case):
    # The first question waits 50 ms at most for the replies, the end of
    # the run 1 s from the asking. What the program waits for is read from
    # the shim's log, on its own clock, which a busy machine stretches not.

    def logged(self):
        """A run that has asked the terminal, and the log of its waits."""
        log = WaitLog()
        self.addCleanup(log.close)
        run, _ = self.asked(environment=log.environment())
        return run, log

    def test_the_program_goes_on_as_soon_as_the_attributes_reply(self):
        # Whichever way the reply ends the replies: alone, after the
        # colours, split over two reads, or after the second question: once
        # the program has read it, it waits for the terminal no more. A run
        # where the machine was too slow to reply within the wait (a wait
        # ran out before the reply was read) shows nothing, and is run again.
        for name, pieces, next_output in (
                ("attributes", [ATTRIBUTES], BANNER_WORDS),
                ("colours", [REPORTED + ATTRIBUTES], QUERY_AGAIN),
                ("split", [REPORTED + ATTRIBUTES[:4], ATTRIBUTES[4:]], QUERY_AGAIN),
                ("second question", [REPORTED + ATTRIBUTES, QUERY_AGAIN, TAKEN], BANNER_WORDS)):
            with self.subTest(replies=name):
                for _ in range(5):
                    run, log = self.logged()
                    if not play(run, pieces, give_up_at=COLUMNS):
                        continue
                    read_until_either(run, next_output, COLUMNS)
                    events = log.events()
                    last = after_last_read(events)
                    if any(result == 0 and timeout <= 50
                           for _, timeout, result in waits(events[:len(events) - len(last)])):
                        continue
                    self.assertIn(next_output, run.seen)
                    self.assertEqual([w for w in waits(last) if w[1] <= 50], [], events)
                    break
                else:
                    self.fail("never replied within the wait in 5 runs")

    def test_bytes_without_the_attributes_reply_do_not_extend_the_wait(self):
        # A terminal that keeps sending other replies, or one unended
        # string a byte at a time: the first question still comes at the
        # limit, in cell colours, and the run ends 1 s after the asking.
        for name, piece in (("replies", SECONDARY_ATTRIBUTES + REPORTED), ("string", None),
                            ("after the second question", SECONDARY_ATTRIBUTES + TAKEN[:-9])):
            with self.subTest(sending=name):
                run, log = self.logged()
                # Ended at once: both waits pass while the bytes come.
                run.type(b"\x04")
                if name == "after the second question":
                    run.type(REPORTED + ATTRIBUTES)
                    if not read_until_either(run, QUERY_AGAIN, COLUMNS):
                        continue  # too slow a reply for the wait: nothing to see
                if name == "string":
                    run.type(b"\x1bP")
                    trickle = Trickle(run.fd, b"x")
                else:
                    trickle = Trickle(run.fd, piece)
                self.addCleanup(trickle.stop)
                text = run.read_until(COLUMNS)
                if name != "after the second question":
                    self.assertTrue(text.startswith(CELL_NORMAL + TITLE), text[:80])
                run.read_to_end()
                trickle.stop()
                check_waits_bounded(log.events())

    def test_the_end_waits_for_the_attributes_reply_only(self):
        # Ended at once on a slow terminal: the end waits until the reply
        # comes, and no longer. A reply later than the end's limit (a
        # machine too slow) shows nothing, and the run is made again.
        for _ in range(3):
            run, log = self.logged()
            run.type(b"\x04")
            run.read_until(COLUMNS)
            time.sleep(0.2)
            run.type(ATTRIBUTES)
            run.read_to_end()
            self.assertTrue(os.WIFEXITED(run.wait()))
            events = log.events()
            end_waits = [w for w in waits(events) if w[1] > 50]
            if any(result == 0 for _, _, result in end_waits):
                continue
            self.assertTrue(end_waits, events)
            self.assertEqual(waits(after_last_read(events)), [], events)
            break
        else:
            self.fail("the reply never came within the end's wait in 3 runs")

    def test_the_end_waits_for_no_reply_a_key_shows_will_not_come(self):
        # A key typed once the program waits at its first question comes
        # after any reply to what it asked: a silent terminal is then known
        # to reply to nothing, and one that replied has nothing left to
        # reply. Either way the end after Ctrl+D waits for nothing, on the
        # program's own clock: no wait after its last read.
        for name, replies in (("silent", b""), ("answering", ATTRIBUTES)):
            with self.subTest(terminal=name):
                run, log = self.logged()
                run.type(replies)
                run.read_until(COLUMNS)
                wait_until(lambda: process_state(run.pid), "the wait for the answer",
                           lambda state: state == "S")
                run.type(b"\x04")
                run.read_to_end()
                self.assertTrue(os.WIFEXITED(run.wait()))
                self.assertEqual(waits(after_last_read(log.events())), [], log.events())

    def test_the_end_wait_counts_from_the_asking(self):
        # Past its limit since the asking, the end waits no more.
        run, log = self.logged()
        run.read_until(COLUMNS)
        time.sleep(1.2)
        run.type(b"\x04")
        run.read_to_end()
        self.assertEqual(waits(after_last_read(log.events())), [])


def read_until_either(run, wanted, other, timeout=10):
    """Reads until `wanted` or `other` has come; whether `wanted` has."""
    end = time.monotonic() + timeout
    while wanted not in run.seen and other not in run.seen:
        if time.monotonic() > end:
            raise AssertionError("neither %r nor %r in %r" % (wanted, other, run.seen[-300:]))
        run.read_some(0.05)
    return wanted in run.seen


def play(run, pieces, give_up_at=None):
    """Types each of `pieces` in a read of its own; a piece that is the
    program's question to the terminal is waited for instead, unless
    `give_up_at` comes first: then False."""
    for piece in pieces:
        if piece == QUERY_AGAIN:
            if give_up_at is not None:
                if not read_until_either(run, QUERY_AGAIN, give_up_at):
                    return False
            else:
                run.read_until(QUERY_AGAIN)
        else:
            run.type(piece)
            time.sleep(0.01)
    return True


def dialogue(text):
    """What the user sees of the dialogue: the text without the sequences."""
    return ESCAPES.sub(b"", text)


class AnswersTypedWhileAsking(Case):
    # Each piece is written on its own, so that it comes in a read of its
    # own while the program waits for the replies.
    CASES = [
        ("before the replies", [b"8\n100\n", REPORTED + ATTRIBUTES, b"50\n"]),
        ("between the replies", [b"8\n", REPORTED, b"100\n", ATTRIBUTES, b"50\n"]),
        ("split by a reply", [b"8\n1", REPORTED, b"00\n5", ATTRIBUTES, b"0\n"]),
        ("with no reply", [b"8\n", b"100\n", b"50\n"]),
        ("after the attributes", [ATTRIBUTES + b"8\n100\n", b"50\n"]),
        ("around the second question",
         [b"8\n", REPORTED + ATTRIBUTES, QUERY_AGAIN, b"1", TAKEN[:TAKEN.index(b"\x1b]11")], b"00\n",
          TAKEN[TAKEN.index(b"\x1b]11"):],
          b"50\n"]),
        ("second question unanswered", [REPORTED + ATTRIBUTES, QUERY_AGAIN, b"8\n100\n50\n"]),
    ]

    def test_each_answer_once_and_the_dialogue_goes_on(self):
        for name, pieces in self.CASES:
            with self.subTest(typed=name):
                run, _ = self.asked()
                play(run, pieces)
                text = dialogue(run.read_until(SCORE % 2))
                self.assertIn(COLUMNS + b"8\r\n", text)
                self.assertIn(MAXIMUM + b"100\r\n", text)
                self.assertIn(SCORE % 1 + b"50\r\n", text)
                self.assertEqual(text.count(COLUMNS), 1, text)
                self.assertEqual(text.count(MAXIMUM), 1, text)
                self.assertNotIn(TRY_AGAIN, text)
                self.assertNotIn(b"rgb", text)
                time.sleep(0.1)
                run.read_some(0)
                self.assertEqual(dialogue(run.seen), b"", "more than one answer to #2")

    def test_an_answer_typed_before_the_start_is_kept(self):
        for replies in ([ATTRIBUTES], [REPORTED + ATTRIBUTES, QUERY_AGAIN, TAKEN], [b""]):
            with self.subTest(replies=replies):
                run, _ = self.asked(typed_at_exec=b"8\n")
                play(run, replies)
                text = dialogue(run.read_until(MAXIMUM))
                self.assertIn(COLUMNS + b"8\r\n", text)
                self.assertNotIn(TRY_AGAIN, text)
                run.type(b"100\n")
                self.assertNotIn(TRY_AGAIN, run.read_until(LOADING))


class ReportedColoursGivenBack(Case):
    # The longest values accepted, 64 characters each: the window's own
    # colours, and the cursor's reported after the trial, come back whole,
    # each with its terminator, at the end and on a signal.
    FOREGROUND = b"rgb:" + b"1" * 20 + b"/" + b"2" * 19 + b"/" + b"3" * 19
    BACKGROUND = b"rgbi:0.125/0.25/" + b"9" * 48
    CURSOR = b"rgb:" + b"4" * 60

    def given_back(self, text, number, value):
        restore = re.compile(rb"\x1b\]%d;([^\a\x1b]*)(\a|\x1b\\)" % number)
        values = [match.group(1) for match in restore.finditer(text)]
        self.assertEqual(values[-1:], [value], text[-300:])

    SHORT = {FOREGROUND: b"rgb:1111/2222/3333", BACKGROUND: b"rgb:eeee/dddd/cccc",
             CURSOR: b"rgb:4444/5555/6666"}

    def ended(self, end, foreground, background, cursor):
        """What the program writes at the end, with the colours reported."""
        run, _ = self.asked(environment=patient_environment())
        run.type(b"\x1b]10;" + foreground + b"\x1b\\\x1b]11;" + background + b"\a" + ATTRIBUTES)
        run.read_until(TRIAL + QUERY_AGAIN)
        run.type(TAKEN.replace(b"rgb:4444/5555/6666", cursor))
        run.read_until(COLUMNS + WINDOW_NORMAL)
        end(run)
        return run.read_to_end()[0]

    def check(self, end):
        self.assertEqual([len(value) for value in self.SHORT], [64, 64, 64])
        text = self.ended(end, self.FOREGROUND, self.BACKGROUND, self.CURSOR)
        self.given_back(text, 10, self.FOREGROUND)
        self.given_back(text, 11, self.BACKGROUND)
        self.given_back(text, 12, self.CURSOR)
        self.assertTrue(text.endswith(TITLE_RESTORE), text[-80:])
        # Nothing else is cut short: the same end as with short values.
        for long_value, short_value in self.SHORT.items():
            text = text.replace(long_value, short_value)
        self.assertEqual(text, self.ended(end, *self.SHORT.values()))

    def test_at_the_end_of_input(self):
        self.check(lambda run: run.type(b"\x04"))

    def test_on_a_signal(self):
        self.check(lambda run: os.kill(run.pid, signal.SIGTERM))

    def test_one_character_longer_is_no_colour(self):
        # Too long a value for one colour: the window is not recoloured.
        run, _ = self.asked()
        run.type(b"\x1b]10;" + self.FOREGROUND + b"1\a\x1b]11;" + self.BACKGROUND + b"\a"
                 + ATTRIBUTES)
        text = run.read_until(COLUMNS)
        self.assertTrue(text.startswith(CELL_NORMAL + TITLE), text[:80])


class Environments(Case):
    def test_a_signal_with_no_color_gives_the_title_back(self):
        # As the end of input does: the title and the terminal's mode, and
        # no colour, as none was shown.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, None):
            with self.subTest(signal=signal.Signals(number).name if number else "none"):
                run = self.start(environment={"NO_COLOR": "1"})
                text = run.read_until(COLUMNS)
                self.assertTrue(text.startswith(TITLE), text[:80])
                run.type(b"0\n")
                run.read_until(TRY_AGAIN)
                if number:
                    os.kill(run.pid, number)
                else:
                    run.type(b"\x04")
                text, _ = run.read_to_end()
                self.assertTrue(text.endswith(TITLE_RESTORE), text[-80:])
                self.assertNotIn(b"\x1b[0m", text)
                self.assertEqual(termios.tcgetattr(run.fd)[3] & (termios.ECHO | termios.ICANON),
                                 termios.ECHO | termios.ICANON)
                status = run.wait()
                if number:
                    self.assertEqual(os.WTERMSIG(status), number)
                else:
                    self.assertEqual(os.WEXITSTATUS(status), 0)

    def test_tmux_inside_screen_is_tmux(self):
        # GNU screen is not asked, and has its hardstatus emptied; a tmux
        # inside it is asked, and has its title taken back from its stack.
        # Each passes its variable on to the other inside it: screen, inside
        # tmux, names itself in TERM.
        screen = "1234.pts-0.host"
        tmux = "/tmp/tmux-0/default,1234,0"
        for environment, is_screen in (({"STY": screen}, True),
                                       ({"STY": screen, "TMUX": tmux}, False),
                                       ({"STY": screen, "TMUX": tmux, "TERM": "screen"}, True),
                                       ({"STY": screen, "TMUX": tmux, "TERM": "tmux-256color"},
                                        False),
                                       ({"TMUX": tmux}, False),
                                       ({"STY": ""}, False)):
            with self.subTest(environment=environment):
                run = self.start(environment=dict(patient_environment(), **environment))
                if is_screen:
                    self.assertNotIn(QUERY, run.read_until(COLUMNS))
                else:
                    run.read_until(QUERY, timeout=2)
                    play(run, [REPORTED + ATTRIBUTES, QUERY_AGAIN, TAKEN])
                    run.read_until(COLUMNS + WINDOW_NORMAL)
                run.type(b"\x04")
                text, _ = run.read_to_end()
                self.assertEqual(text.endswith(SCREEN_TITLE_RESTORE), is_screen, text[-80:])
                self.assertTrue(text.endswith(TITLE_RESTORE if not is_screen
                                              else SCREEN_TITLE_RESTORE), text[-80:])


if __name__ == "__main__":
    main()
