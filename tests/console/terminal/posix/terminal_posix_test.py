#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program on a real pseudo-terminal and on pipes: the colour and title
sequences at the moments they belong to, the terminal given back however the
run ends, flat memory over a long run, and a quiet end on a closed pipe.

usage: terminal_posix_test.py PROGRAM [unittest options]
"""

import os
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from pty_harness import (
    AFTER_A_LINE, ANSWERS, BANNER_START, CELL_ALERT, CELL_NORMAL, CELL_RESTORE, COLUMNS, ENDING_SIGNALS,
    LOADING, MAXIMUM, PAINT, PROGRAM, QUERY, SEPARATOR, SHELL, TITLE, TITLE_RESTORE, TRIAL,
    POLL_SHIM, TRY_AGAIN, WINDOW_ALERT, WINDOW_NORMAL, WINDOW_RESTORE, Terminal, WaitLog, main,
    proc_values, read_all, read_until, sanitized, shim_environment, spawn, wait_until, waits,
    xterm_environment)

ONE_PASS = b"100\n90\n80\n-1\n2\n"



# A dialogue: what is typed, and what follows it up to the next wait. The
# colour markers stand for the presenter's sequences.
DIALOGUE = [
    # A rule failure: the alert colours, then the message.
    (b"0", [b"<alert>", b"\a\t NUMBER OF COLUMNS must be a POSITIVE number. " + TRY_AGAIN]),
    # Still in alert: an unreadable answer changes nothing.
    (b"x", [b"\a\t     Invalid input. Please enter a number. " + TRY_AGAIN]),
    # Accepted: the normal colours before anything else is written.
    (b"8", [b"<normal>", b"\r\n\r\n" + MAXIMUM]),
    # The reader's own message: the bell, then the alert colours.
    (b"abc", [b"\a\t ", b"<alert>", b"    Invalid input. Please enter a number. " + TRY_AGAIN]),
    # A readable value that the rule rejects: normal after the reading,
    # alert again for the rejection.
    (b"-5", [b"<normal>", b"<alert>",
             b"\a\t     Invalid MAX STUDENT SCORE. Please enter a number more than 0. "
             + TRY_AGAIN]),
    (b"100", [b"<normal>", b"\r\n\r\n" + LOADING + b" Enter a negative value to stop.\r\n"
              b"\tPhysical size of the array is 30.\r\n\r\nEnter score for student #1: "]),
]


def painted(text):
    """`text` as written in cell colours: each line end paints the next row."""
    return text.replace(b"\r\n", b"\r\n" + PAINT)


def blank_columns(row):
    """The columns that `row`, bells, tabs and spaces, takes."""
    column = 0
    for byte in row:
        column = (column // 8 + 1) * 8 if byte == 9 else column + (byte == 32)
    return column


def cell_colours(pieces):
    """A mode begun on a row that shows nothing yet paints it again from
    its first column, in spaces."""
    markers = {b"<normal>": CELL_NORMAL, b"<alert>": CELL_ALERT}
    text = row = b""
    for piece in pieces:
        if piece in markers:
            text += markers[piece]
            if blank_columns(row) and not row.strip(b"\a\t "):
                text += b"\r" + b" " * blank_columns(row)
        else:
            text += painted(piece)
            row = (row + piece).rsplit(b"\n", 1)[-1]
    return text


def whole_window(pieces):
    """The window's colours change only when the program is about to wait:
    the last change before the wait, if it differs from what is shown."""
    text = b"".join(piece for piece in pieces if not piece.startswith(b"<"))
    marks = [piece for piece in pieces if piece.startswith(b"<")]
    return text, marks[-1] if marks else None


class Presenters(unittest.TestCase):
    def setUp(self):
        self.terminals = []

    def tearDown(self):
        for terminal in self.terminals:
            terminal.kill()

    def start(self, *args, **kwargs):
        terminal = Terminal(*args, **kwargs)
        self.terminals.append(terminal)
        return terminal

    def test_cell_colours_where_the_terminal_reports_none(self):
        for answers in ("attributes", "nothing", "foreground"):
            with self.subTest(answers=answers):
                t = self.start(answers)
                text = t.read_until(COLUMNS)
                self.assertTrue(text.startswith(CELL_NORMAL + TITLE + painted(BANNER_START)), text[:120])
                self.assertNotIn(b"\x1b]1", text)
                for typed, pieces in DIALOGUE:
                    t.type(typed + b"\n")
                    expected = cell_colours(pieces)
                    self.assertEqual(t.read_until(expected), typed + b"\r\n" + PAINT + expected)
                t.type(b"\x04")
                self.assertEqual(t.read_rest(), b"\r\n" + PAINT + CELL_RESTORE + TITLE_RESTORE)
                status = t.wait()
                self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)

    def test_whole_window_where_the_terminal_reports_its_colours(self):
        t = self.start("colours")
        text = t.read_until(WINDOW_NORMAL)
        self.assertTrue(text.startswith(TITLE + BANNER_START), text[:120])
        self.assertTrue(text.endswith(COLUMNS + WINDOW_NORMAL), text[-120:])
        shown = b"<normal>"
        for typed, pieces in DIALOGUE:
            t.type(typed + b"\n")
            words, mark = whole_window(pieces)
            expected = words
            if mark is not None and mark != shown:
                expected += WINDOW_ALERT if mark == b"<alert>" else WINDOW_NORMAL
                shown = mark
            self.assertEqual(t.read_until(expected), typed + b"\r\n" + expected)
        t.type(b"\x04")
        text = t.read_rest()
        self.assertEqual(text, b"\r\n" + WINDOW_RESTORE + TITLE_RESTORE)
        # Not one cell colour in the whole run.
        self.assertNotIn(b"\x1b[0;", text)

    def test_answers_typed_before_the_replies_are_kept(self):
        # Each is shown after its own question.
        t = self.start("colours", typed_first=b"8\n100\n")
        text = t.read_until(LOADING)
        self.assertIn(COLUMNS + b"8\r\n\r\n\r\n" + MAXIMUM + b"100\r\n",
                      text.replace(WINDOW_NORMAL, b""))
        self.assertNotIn(TRY_AGAIN, text)

    def test_a_slow_terminal_is_not_waited_for(self):
        # The first question comes in cell colours; the late replies are
        # dropped, neither shown nor typed.
        t = self.start(None, patient=False)
        text = t.read_until(COLUMNS)
        self.assertTrue(text.startswith(CELL_NORMAL + TITLE + painted(BANNER_START)), text[:120])
        time.sleep(0.4)
        t.type(ANSWERS["colours"] + b"8\n")
        self.assertEqual(t.read_until(MAXIMUM), painted(b"8\r\n\r\n\r\n") + MAXIMUM)

    def test_the_terminal_edits_nothing_while_the_questions_are_asked(self):
        # The program echoes and edits the answers; the signal keys stay the
        # terminal's. At the end the terminal has its own mode again.
        for answers in ("colours", "nothing"):
            with self.subTest(answers=answers):
                t = self.start(answers)
                t.read_until(COLUMNS)
                modes = t.local_modes()
                self.assertEqual(modes & (termios.ECHO | termios.ICANON | termios.ISIG),
                                 termios.ISIG)
                t.type(b"\x04")
                t.read_rest()
                self.assertEqual(t.local_modes() & (termios.ECHO | termios.ICANON),
                                 termios.ECHO | termios.ICANON)

    def test_a_signal_while_asking_gives_the_terminal_its_mode_back(self):
        t = self.start("attributes", environment={}, typed_first=b"")
        # Started anew so that the terminal's reply is held back.
        t.kill()
        self.terminals.remove(t)
        pid, fd = spawn()
        read_until(fd, b"", QUERY)
        self.assertFalse(termios.tcgetattr(fd)[3] & termios.ECHO)
        os.kill(pid, signal.SIGTERM)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.WTERMSIG(status), signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON),
                         termios.ECHO | termios.ICANON)
        os.close(fd)

    def test_dumb_or_unset_term_gets_no_escape_at_all(self):
        for term in ("dumb", ""):
            with self.subTest(term=term):
                t = self.start(environment={"TERM": term})
                t.read_until(COLUMNS)
                t.type(b"0\n8\n\x04")
                text = t.read_rest()
                self.assertIn(MAXIMUM, text)
                self.assertNotIn(b"\x1b", t.seen + text)
                status = t.wait()
                self.assertEqual(os.WEXITSTATUS(status), 0)

    def test_empty_no_color_is_not_set(self):
        t = self.start(environment={"NO_COLOR": ""})
        text = t.read_until(COLUMNS)
        self.assertTrue(text.startswith(CELL_NORMAL + TITLE + painted(BANNER_START)), text[:80])

    def test_no_color_keeps_the_title_only(self):
        t = self.start(environment={"NO_COLOR": "1"})
        text = t.read_until(COLUMNS)
        self.assertTrue(text.startswith(TITLE + BANNER_START), text[:80])
        t.type(b"0\n8\n\x04")
        text = t.read_rest()
        self.assertNotIn(b"\x1b[0;", text)
        self.assertTrue(text.endswith(b"\r\n" + TITLE_RESTORE), text[-40:])



class MixedStreams(unittest.TestCase):
    """Standard input and output not one terminal: a pipe and a terminal,
    or two terminals. The colours follow standard output; only one terminal
    on both may be asked for its colours."""

    TYPED = b"0\n8\n"

    def run_program(self, stdin, stdout, environment=None):
        process = subprocess.Popen([PROGRAM], stdin=stdin, stdout=stdout,
                                   env=xterm_environment(**(environment or {})))
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def check_cell_colours(self, text):
        self.assertNotIn(QUERY, text)
        self.assertNotIn(b"\x1b]1", text)
        self.assertTrue(text.startswith(CELL_NORMAL + TITLE + painted(BANNER_START)), text[:120])
        # Nothing typed is echoed here: the answers come from elsewhere.
        self.assertIn(COLUMNS + CELL_ALERT + b"\a\t NUMBER OF COLUMNS must be a POSITIVE number. "
                      + TRY_AGAIN + CELL_NORMAL + painted(b"\r\n\r\n") + MAXIMUM, text)
        self.assertTrue(text.endswith(b"\r\n" + PAINT + CELL_RESTORE + TITLE_RESTORE), text[-80:])

    def test_output_a_terminal_input_a_pipe_gets_cell_colours(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        read_end, write_end = os.pipe()
        process = self.run_program(read_end, slave)
        os.close(slave)
        os.close(read_end)
        os.write(write_end, self.TYPED)
        os.close(write_end)
        text = read_all(master)
        self.assertEqual(process.wait(timeout=10), 0)
        self.check_cell_colours(text)

    def test_input_a_terminal_output_a_pipe_gets_no_sequence(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        read_end, write_end = os.pipe()
        log = WaitLog()
        self.addCleanup(log.close)
        process = self.run_program(slave, write_end, log.environment())
        os.close(slave)
        os.close(write_end)
        os.write(master, self.TYPED + b"\x04")
        text = read_all(read_end)
        os.close(read_end)
        self.assertEqual(process.wait(timeout=10), 0)
        # Nothing asked, so nothing waited for.
        self.assertEqual(waits(log.events()), [])
        self.assertIn(b"POSITIVE", text)
        self.assertIn(MAXIMUM, text)
        self.assertNotIn(b"\x1b", text)
        # The terminal on standard input was left as it was.
        self.assertEqual(termios.tcgetattr(master)[3] & (termios.ECHO | termios.ICANON),
                         termios.ECHO | termios.ICANON)

    def test_input_and_output_two_terminals_get_cell_colours_unasked(self):
        in_master, in_slave = os.openpty()
        out_master, out_slave = os.openpty()
        self.addCleanup(os.close, in_master)
        self.addCleanup(os.close, out_master)
        process = self.run_program(in_slave, out_slave)
        os.close(in_slave)
        os.close(out_slave)
        os.write(in_master, self.TYPED + b"\x04")
        text = read_all(out_master)
        self.assertEqual(process.wait(timeout=10), 0)
        self.check_cell_colours(text)



class EndingSignals(unittest.TestCase):
    def check_ends_by(self, signal_number, send, answers="attributes", restore=None):
        t = Terminal(answers)
        try:
            t.read_until(COLUMNS)
            t.type(b"0\n")
            t.read_until(TRY_AGAIN)
            send(t)
            # The terminal echoes a typed ^C or ^\ itself, after it has sent
            # the signal: that echo may come before or after the last write.
            text = t.read_rest().replace(b"^C", b"").replace(b"^\\", b"")
            self.assertTrue(text.endswith(restore or CELL_RESTORE + TITLE_RESTORE), text[-80:])
            status = t.wait()
            self.assertTrue(os.WIFSIGNALED(status), status)
            self.assertEqual(os.WTERMSIG(status), signal_number)
        finally:
            t.kill()

    def test_every_ending_signal_gives_the_terminal_back(self):
        for number in ENDING_SIGNALS:
            with self.subTest(signal=signal.Signals(number).name):
                self.check_ends_by(number, lambda t, n=number: os.kill(t.pid, n))

    def test_whole_window_given_back_on_a_signal(self):
        self.check_ends_by(signal.SIGTERM, lambda t: os.kill(t.pid, signal.SIGTERM), "colours",
                           WINDOW_RESTORE + TITLE_RESTORE)

    def test_ctrl_c(self):
        self.check_ends_by(signal.SIGINT, lambda t: t.type(b"\x03"))

    def test_ctrl_backslash(self):
        self.check_ends_by(signal.SIGQUIT, lambda t: t.type(b"\x1c"))



class TypedBeforeStart(unittest.TestCase):
    def test_an_end_of_file_typed_ahead_ends_the_run(self):
        # 8, Enter and Ctrl+D typed before the program has taken the
        # terminal from its line mode: 8 answers the first question, and
        # the end of file ends the run at the next.
        for typed in (b"8\n\x04", b"8\n\x04\x04"):
            with self.subTest(typed=typed):
                t = Terminal(argv=[sys.executable, "-c", AFTER_A_LINE, PROGRAM],
                             typed_at_start=typed)
                try:
                    t.read_until(MAXIMUM)
                    t.read_rest()  # until it closes the terminal, or 10 s
                    # Its descriptors close before it has quite ended.
                    _, status = wait_until(lambda: os.waitpid(t.pid, os.WNOHANG),
                                           "the end after the end of file",
                                           accepts=lambda waited: waited[0] == t.pid)
                    self.assertEqual(os.waitstatus_to_exitcode(status), 0)
                finally:
                    t.kill()

    def test_a_nul_typed_mid_line_stays_a_key(self):
        # Ctrl+Space within a line typed ahead is no end of file: it rings
        # the bell as any other control key, and the answer is taken with
        # its Enter.
        t = Terminal(argv=[sys.executable, "-c", AFTER_A_LINE, PROGRAM],
                     typed_at_start=b"8\x00\n")
        try:
            text = t.read_until(MAXIMUM)
            self.assertIn(b"\a", text[text.index(COLUMNS):])
        finally:
            t.kill()


class MemoryRunningOut(unittest.TestCase):
    def test_a_long_line_costs_no_more_than_the_longest_answer(self):
        # A line of a million characters pasted at the terminal: the answer
        # keeps its first 4,095, and memory does not grow with the rest.
        if sanitized(PROGRAM):
            self.skipTest("a sanitizer's runtime maps memory of its own")
        t = Terminal()
        try:
            t.read_until(COLUMNS)
            t.type(b"1" * 4095 + b"\n")
            t.read_until(TRY_AGAIN)
            before = int(proc_values(t.pid, "status")["VmHWM"].split()[0])
            # Each key past the answer's end rings the bell: its output is
            # read while the line is written, so that neither side waits.
            line = b"2" * 1000000 + b"\n"
            os.set_blocking(t.fd, False)
            while line:
                readable, writable, _ = select.select([t.fd], [t.fd], [], 10)
                if readable:
                    t.read_some(0)
                if writable:
                    try:
                        line = line[os.write(t.fd, line[:4096]):]
                    except BlockingIOError:
                        pass
            os.set_blocking(t.fd, True)
            t.read_until(TRY_AGAIN)
            after = int(proc_values(t.pid, "status")["VmHWM"].split()[0])
            self.assertLess(after - before, 512, "kB more at the peak")
        finally:
            t.kill()

    @unittest.skipUnless(POLL_SHIM, "needs the poll shim")
    def test_out_of_memory_is_said_the_terminal_given_back_and_the_run_ends_1(self):
        # The shim makes every allocation fail once the program has read
        # a long answer typed.
        if sanitized(PROGRAM):
            self.skipTest("a sanitizer's runtime allocates by its own means")
        t = Terminal(environment=shim_environment(POLL_SHIM_NO_MEMORY="1000"))
        try:
            t.read_until(COLUMNS)
            t.type(b"1" * 4000 + b"\n")
            text = t.read_rest()
            # The terminal echoes what is typed after it is given back.
            self.assertIn(CELL_RESTORE + TITLE_RESTORE + b"velmora: out of memory\r\n", text)
            self.assertEqual(os.waitstatus_to_exitcode(t.wait()), 1)
        finally:
            t.kill()


class JobControl(unittest.TestCase):
    def test_ctrl_z_stops_the_job_twice_and_it_carries_on(self):
        for answers, modes, restore in (
                ("attributes", (CELL_ALERT, CELL_NORMAL), CELL_RESTORE),
                ("colours", (WINDOW_ALERT, WINDOW_NORMAL), WINDOW_RESTORE)):
            with self.subTest(answers=answers):
                self.check_stops(answers, modes, restore)

    def check_stops(self, answers, modes, restore):
        t = Terminal(answers, argv=[sys.executable, "-c", SHELL, PROGRAM])
        try:
            t.read_until(COLUMNS)
            t.type(b"0\n")
            t.read_until(TRY_AGAIN)
            # Stopped in the alert mode, then in the normal mode.
            for stop, mode, answer, next_question in ((1, modes[0], b"8\n", MAXIMUM),
                                                      (2, modes[1], b"100\n", LOADING)):
                t.type(b"\x1a")
                text = t.read_until(b"[stopped %d by %d]" % (stop, signal.SIGTSTP))
                self.assertIn(restore + TITLE_RESTORE, text)
                # Stopped: what is typed now is the shell's.
                t.type(b"fg\n")
                self.assertTrue(t.read_until(mode + TITLE).endswith(b"fg\r\n" + mode + TITLE))
                t.type(answer)
                t.read_until(next_question)
            t.type(b"\x04")
            self.assertTrue(t.read_until(b"[done 0]").endswith(b"[done 0]"))
        finally:
            t.kill()


    def test_every_stop_signal_each_time_in_the_same_mode(self):
        # Three stops in a row without a change of mode between them, one by
        # each stop signal: each one gives the terminal back and each
        # continue shows the mode and the title again.
        t = Terminal("attributes", argv=[sys.executable, "-c", SHELL, PROGRAM])
        try:
            t.read_until(COLUMNS)
            for stop, number in enumerate((signal.SIGTTIN, signal.SIGTSTP, signal.SIGTTOU), 1):
                os.killpg(os.tcgetpgrp(t.fd), number)
                text = t.read_until(b"[stopped %d by %d]" % (stop, number))
                self.assertIn(CELL_RESTORE + TITLE_RESTORE + b"[stopped", text)
                t.type(b"fg\n")
                self.assertTrue(t.read_until(CELL_NORMAL + TITLE).endswith(
                    b"fg\r\n" + CELL_NORMAL + TITLE))
            # Still asking the same question, and still answering it.
            t.type(b"0\n")
            self.assertIn(CELL_ALERT, t.read_until(TRY_AGAIN))
            t.type(b"\x04")
            text = t.read_until(b"[done 0]")
            self.assertIn(CELL_RESTORE + TITLE_RESTORE + b"[done 0]", text)
        finally:
            t.kill()


    @unittest.skipUnless(POLL_SHIM, "needs the poll shim")
    def test_a_stop_while_the_terminal_is_shown_again_stops_it(self):
        # The shim stops the program just after its third change of mode:
        # the first stop's handler setting the editing mode again once
        # continued. That second stop is acted on, not lost.
        t = Terminal("attributes", argv=[sys.executable, "-c", SHELL, "/usr/bin/env",
                                         "LD_PRELOAD=" + POLL_SHIM, "POLL_SHIM_STOP_AT=3",
                                         PROGRAM])
        try:
            t.read_until(COLUMNS)
            os.killpg(os.tcgetpgrp(t.fd), signal.SIGTTIN)
            t.read_until(b"[stopped 1 by %d]" % signal.SIGTTIN)
            t.type(b"fg\n")
            text = t.read_until(b"[stopped 2 by %d]" % signal.SIGTSTP)
            self.assertIn(CELL_RESTORE + TITLE_RESTORE + b"[stopped 2", text)
            t.type(b"fg\n")
            t.read_until(CELL_NORMAL + TITLE)
            t.type(b"0\n")
            self.assertIn(CELL_ALERT, t.read_until(TRY_AGAIN))
        finally:
            t.kill()

    def test_stopped_while_asking_then_asking_again(self):
        t = Terminal(None, argv=[sys.executable, "-c", SHELL, PROGRAM])
        try:
            echo_and_lines = termios.ECHO | termios.ICANON
            self.assertEqual(t.local_modes() & echo_and_lines, 0)
            t.type(b"\x1a")
            t.read_until(b"[stopped 1 by %d]" % signal.SIGTSTP)
            # The shell has the terminal in its own mode while the job is stopped.
            self.assertEqual(t.local_modes() & echo_and_lines, echo_and_lines)
            t.type(b"fg\n")
            # Continued, the program goes on waiting for the replies, in its
            # asking mode, and takes them when they come.
            wait_until(lambda: not t.local_modes() & termios.ECHO, "the asking mode again")
            self.assertEqual(t.local_modes() & echo_and_lines, 0)
            t.type(ANSWERS["colours"])
            # Nothing reported after the trial in time: the window colours
            # stay, the cursor's untouched.
            text = t.read_until(COLUMNS + TRIAL)
            self.assertNotIn(CELL_NORMAL, text)
            # The answers are the program's to echo and edit.
            self.assertEqual(t.local_modes() & echo_and_lines, 0)
        finally:
            t.kill()


def peak_memory_kb(pid):
    return int(proc_values(pid, "status")["VmHWM"].split()[0])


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
            answers_size = answers.write(b"3\n" + ONE_PASS * 100000)
            answers.seek(0)
            process = subprocess.Popen([PROGRAM], stdin=answers, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, preexec_fn=preexec)
            process.stdout.readline()
            process.stdout.close()  # as head -1 does
            returncode = process.wait(timeout=10)
            # It stopped reading at the first write that failed: the
            # answers it read, in the file's offset that it moved, are a
            # few blocks of the whole.
            self.assertLess(os.lseek(answers.fileno(), 0, os.SEEK_CUR), answers_size // 4)
            self.assertEqual(returncode, -signal.SIGPIPE)
            self.assertEqual(process.stderr.read(), b"")
            process.stderr.close()

    def test_closed_pipe_ends_the_program_quietly(self):
        self.run_into_closed_pipe()

    def test_closed_pipe_ends_it_even_when_the_signal_was_ignored(self):
        self.run_into_closed_pipe(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))

    def test_closed_pipe_ends_it_even_when_the_signal_was_blocked(self):
        self.run_into_closed_pipe(
            lambda: signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGPIPE}))


if __name__ == "__main__":
    main()
