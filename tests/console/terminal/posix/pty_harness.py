# SPDX-License-Identifier: MIT
"""What the pty tests share: the program's path, its texts and the sequences
it writes, the terminals the tests play, and the ways they start the program
on a pseudo-terminal, read what it writes, wait for it and look at it in
/proc.

A test takes the program as its first argument, as CTest passes it (see
tests/CMakeLists.txt), and the shim library, where it loads it, in
VELMORA_POLL_SHIM; main() runs the test's cases with the arguments after the
program's.
"""

import fcntl
import os
import pty
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import traceback
import unittest

try:
    import pyte
except ImportError:  # an interpreter of its own: Debian's python3-pyte is pure Python
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "transcripts"))
import texts  # noqa: E402  the program's texts, as the transcripts build them

# The program under test.
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None

# The library that logs what the program waits for, reads and writes (see
# poll_shim.cpp), built with the tests; CTest names it here.
POLL_SHIM = os.environ.get("VELMORA_POLL_SHIM")


def main():
    """Runs the calling test's cases, with the arguments after the program's."""
    if PROGRAM is None:
        sys.exit("usage: %s PROGRAM [unittest options]" % sys.argv[0])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


# The program's texts: as str where a screen shows them (COLUMNS_TEXT), as
# the bytes it writes where the test reads them (COLUMNS).
COLUMNS_TEXT = texts.COLUMNS_QUESTION.lstrip("\n")
MAXIMUM_TEXT = texts.MAXIMUM_QUESTION.lstrip("\n")
TRY_AGAIN_TEXT = texts.TRY_AGAIN
# The per-line question up to its highest number.
PER_LINE_TEXT = texts.PER_LINE_QUESTION.lstrip("\n").split("%d")[0]
# A score's question, with the student's number for %d.
SCORE_TEXT = texts.PROMPT
COLUMNS, MAXIMUM, TRY_AGAIN, SCORE = (
    text.encode() for text in (COLUMNS_TEXT, MAXIMUM_TEXT, TRY_AGAIN_TEXT, SCORE_TEXT))
# The loading's first sentence.
LOADING = texts.LOADING.lstrip("\n").split(". ")[0].encode() + b"."
# The banner's first words, and its start up to their end as a terminal
# gets it.
BANNER_WORDS = " ".join(texts.BANNER.split()[:2]).encode()
BANNER_START = texts.BANNER.replace("\n", "\r\n").encode().split(BANNER_WORDS)[0] + BANNER_WORDS
# The line between two passes, as on a pipe.
SEPARATOR = texts.SEPARATOR.lstrip("\n").encode()
WINDOW_TITLE = "Velmora - by QUORVANE"

# The question to the terminal at start, and the replies of one that knows
# its colours: the text's and the background's, then the device attributes.
QUERY = b"\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c"
REPORTED = b"\x1b]10;rgb:1111/2222/3333\x1b\\\x1b]11;rgb:eeee/dddd/cccc\x07"
ATTRIBUTES = b"\x1b[?62;22c"
# Replies of no interest to the program: they must not end its wait.
SECONDARY_ATTRIBUTES = b"\x1b[>41;354;0c"
# The whole window's colours in each mode, the text's and the background's:
# the normal mode's are tried first...
WINDOW_NORMAL_WITHOUT_CURSOR = b"\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a"
WINDOW_ALERT_WITHOUT_CURSOR = b"\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a"
TRIAL = WINDOW_NORMAL_WITHOUT_CURSOR
# ...then the question again, the cursor's colour and the title too; a
# terminal that takes them reports them back.
QUERY_AGAIN = b"\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b]12;?\x1b\\\x1b[21t\x1b[c"
TAKEN_COLOURS = b"\x1b]10;rgb:0000/3737/dada\x1b\\\x1b]11;rgb:f9f9/f1f1/a5a5\x1b\\"
CURSOR_REPORTED = b"\x1b]12;rgb:4444/5555/6666\x1b\\"
TAKEN = TAKEN_COLOURS + CURSOR_REPORTED + ATTRIBUTES
TAKEN_WITHOUT_CURSOR = TAKEN_COLOURS + ATTRIBUTES
# Where the cursor's colour was reported, it follows the text's.
WINDOW_NORMAL = WINDOW_NORMAL_WITHOUT_CURSOR + b"\x1b]12;rgb:00/37/da\a"
WINDOW_ALERT = WINDOW_ALERT_WITHOUT_CURSOR + b"\x1b]12;rgb:c5/0f/1f\a"
# The window's own colours given back; then the cursor's, as it reported
# after the trial, and its default.
OWN_COLOURS = b"\x1b]10;rgb:1111/2222/3333\a\x1b]11;rgb:eeee/dddd/cccc\a"
OWN_CURSOR = b"\x1b]12;rgb:4444/5555/6666\a\x1b]112\a"
WINDOW_RESTORE = OWN_COLOURS + OWN_CURSOR
# In cell colours a mode paints the screen below the cursor, and each line
# end the row it starts.
PAINT = b"\x1b[K"
ERASE_BELOW = b"\x1b[J"
SGR_NORMAL = b"\x1b[0;34;103m"
SGR_ALERT = b"\x1b[0;31;106m"
CELL_NORMAL = SGR_NORMAL + ERASE_BELOW
CELL_ALERT = SGR_ALERT + ERASE_BELOW
CELL_RESTORE = b"\x1b[0m" + ERASE_BELOW
# The modes' (text, background) colours as pyte names them, for each depth of
# colour a terminal takes; pyte names the bright ones of 16 as the others.
SHADES = {
    "24-bit": {"normal": ("0037da", "f9f1a5"), "alert": ("c50f1f", "61d6d6")},
    "256": {"normal": ("005fd7", "ffffaf"), "alert": ("d70000", "5fd7d7")},
    "16": {"normal": ("blue", "brown"), "alert": ("red", "cyan")},
}
TITLE = b"\x1b[22;0t\x1b]2;" + WINDOW_TITLE.encode() + b"\a"
TITLE_RESTORE = b"\x1b[23;0t"
# GNU screen keeps the title as the window's hardstatus, emptied at the end.
SCREEN_TITLE_RESTORE = TITLE_RESTORE + b"\x1b]2;\a"
# The question where the cursor is, asked to redraw after a resize.
ASK_PLACE = b"\x1b[6n"

# Keys as an xterm sends them.
ESCAPE, CSI, SS3 = b"\x1b", b"\x1b[", b"\x1bO"
LEFT, RIGHT, UP, DOWN = CSI + b"D", CSI + b"C", CSI + b"A", CSI + b"B"
HOME, END, INSERT, DELETE = CSI + b"H", CSI + b"F", CSI + b"2~", CSI + b"3~"
WORD_LEFT, WORD_RIGHT = CSI + b"1;5D", CSI + b"1;5C"
BACKSPACE = b"\x7f"

ENDING_SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
                  signal.SIGXCPU, signal.SIGXFSZ,
                  # A crash, too, leaves the terminal as it was.
                  signal.SIGABRT, signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
                  signal.SIGTRAP, signal.SIGSYS]

# How a parent in the terminal's session starts the program, its first
# argument, as its foreground job: Ctrl+C and the stops are the job's.
_START_JOB = r"""
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
signal.signal(signal.SIGINT, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    os.execv(sys.argv[1], sys.argv[1:])
try:
    os.setpgid(pid, pid)
except OSError:
    pass
"""

# A small job-control shell, the session leader on the terminal: it runs the
# program as its foreground job, takes the terminal back when the job stops,
# and continues it in the foreground when "fg" is typed.
SHELL = _START_JOB + r"""
stops = 0
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        stops += 1
        os.tcsetpgrp(0, os.getpgrp())
        os.write(1, b"[stopped %d by %d]\n" % (stops, os.WSTOPSIG(status)))
        while not os.read(0, 100).startswith(b"fg"):
            pass
        os.tcsetpgrp(0, pid)
        os.killpg(pid, signal.SIGCONT)
    else:
        os.write(1, b"[done %d]\n" % os.waitstatus_to_exitcode(status))
        break
"""

# A parent that runs the program as its foreground job and waits only for
# its end: stops and continues are the test's to send and to see.
RUNNER = _START_JOB + r"""
_, status = os.waitpid(pid, 0)
os.write(1, b"[done %d]\n" % os.waitstatus_to_exitcode(status))
"""


def xterm_environment(**settings):
    """The environment of a program at an xterm, without what would change
    what it asks the terminal or how it shows its colours, with `settings`."""
    env = dict(os.environ, TERM="xterm")
    for name in ("NO_COLOR", "STY", "TMUX", "COLORTERM", "VELMORA_POLL_SHIM"):
        env.pop(name, None)
    env.update(settings)
    return env


def shim_environment(**settings):
    """The variables that load the shim into the program, with its `settings`."""
    if not POLL_SHIM:
        raise AssertionError("VELMORA_POLL_SHIM names no shim library")
    return dict(LD_PRELOAD=POLL_SHIM, **settings)


def patient_environment():
    """The environment in which the program's waits for the terminal's
    replies last up to 2 s, unless they come: for a terminal that replies
    at once, on a machine so busy that at once may be later than 50 ms."""
    return shim_environment(POLL_SHIM_PATIENT="1") if POLL_SHIM else {}


def set_size(fd, columns, rows):
    """Sets the size of the terminal on `fd`."""
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def spawn(argv=None, env=None, columns=None, rows=None, before_exec=None):
    """Runs `argv` (the program alone unless given) with `env` (an xterm's
    unless given) on a new pseudo-terminal, `columns` by `rows` where given:
    its pid and the terminal's master. It starts as from a login shell, with
    SIGXFSZ, which Python ignores for itself, at its default, and leaves no
    core file if it crashes; `before_exec` runs in it last."""
    argv = argv or [PROGRAM]
    env = xterm_environment() if env is None else env
    pid, fd = pty.fork()
    if pid == 0:
        try:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            if columns:
                set_size(0, columns, rows)
            if before_exec:
                before_exec()
            os.execvpe(argv[0], argv, env)
        except BaseException:
            traceback.print_exc()
        os._exit(127)
    return pid, fd


def read_some(fd, timeout):
    """What `fd` gives within `timeout` seconds: None if nothing came, b""
    once no writer is left."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return None
    try:
        return os.read(fd, 65536)
    except OSError:  # a pty's master once the program has ended
        return b""


def read_until(fd, seen, wanted, timeout=10):
    """Reads `fd` after what was `seen` until `wanted` comes: the text up to
    its end, and what came after it."""
    end = time.monotonic() + timeout
    while wanted not in seen:
        left = end - time.monotonic()
        if left <= 0:
            raise AssertionError("no %r in %r" % (wanted, seen[-300:]))
        chunk = read_some(fd, left)
        if chunk == b"":
            raise AssertionError("ended before %r: %r" % (wanted, seen[-300:]))
        seen += chunk or b""
    at = seen.index(wanted) + len(wanted)
    return seen[:at], seen[at:]


def read_all(fd, timeout=10):
    """Everything written to a pty's master or a pipe's read end until no
    writer is left, or for `timeout` seconds at the most."""
    seen = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        chunk = read_some(fd, 0.1)
        if chunk == b"":
            break
        seen += chunk or b""
    return seen


def read_to_rejection(fd):
    """What the program on `fd` writes up to the rejection of a first answer
    0, typed once it has asked its first question."""
    seen = b""
    while not seen.endswith(TRY_AGAIN):
        chunk = read_some(fd, 10)
        if not chunk:
            raise AssertionError("no rejection after %r" % seen[-200:])
        seen += chunk
        if seen.endswith(COLUMNS):
            os.write(fd, b"0\n")
    return seen


def wait_until(read, what, accepts=bool, timeout=10, interval=0.002):
    """Calls `read` every `interval` seconds until `accepts` takes what it
    gives, and returns that; fails after `timeout` seconds, naming `what`
    and what `read` gave last."""
    end = time.monotonic() + timeout
    while True:
        value = read()
        if accepts(value):
            return value
        if time.monotonic() > end:
            raise AssertionError("%s: still %r after %g s" % (what, value, timeout))
        time.sleep(interval)


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name, its state
    first; none once the process is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return []


def process_state(pid):
    """The process's state letter (R, S, T, Z...), or None once it is gone."""
    fields = stat_fields(pid)
    return fields[0] if fields else None


def cpu_seconds(pid):
    """The processor time the process has used, in its user and system parts."""
    fields = stat_fields(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def proc_values(pid, name):
    """The values of /proc/PID/`name` (status, io), by their keys."""
    with open("/proc/%d/%s" % (pid, name)) as f:
        return {key: value.strip() for key, value in (line.split(":", 1) for line in f)}


def child_of(pid, timeout=10):
    """The first child of process `pid`, once it has one."""
    def children():
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    return int(wait_until(children, "a child of %d" % pid, timeout=timeout, interval=0.005)[0])


class WaitLog:
    """What the program did, in order, from the shim's log: each poll
    ("poll", start in ns, timeout in ms, result), each read of standard
    input ("read", count) and each write to standard output ("write",
    count). A busy machine stretches none of it."""

    def __init__(self):
        descriptor, self.path = tempfile.mkstemp(prefix="velmora-waits-")
        os.close(descriptor)

    def environment(self):
        return shim_environment(POLL_SHIM_LOG=self.path)

    def events(self):
        with open(self.path) as f:
            return [(fields[0],) + tuple(int(field) for field in fields[1:])
                    for fields in (line.split() for line in f)]

    def close(self):
        os.unlink(self.path)


def waits(events):
    """The polls that wait a while: (start in ns, timeout in ms, result)."""
    return [event[1:] for event in events if event[0] == "poll" and event[2] > 0]


def after_last_read(events):
    """The events after the program last read standard input."""
    reads = [at for at, event in enumerate(events) if event[0] == "read"]
    return events[reads[-1] + 1:] if reads else events


def check_waits_bounded(events):
    """On the program's own clock: each round of waits for the terminal's
    replies (waits of at most 50 ms, after a write) ends 50 ms after its
    first wait began, and the end's wait for replies still to come (the
    waits after the rounds) 1 s after the last round began."""
    anchor = None
    fresh = True
    asking = True
    for event in events:
        if event[0] == "write":
            fresh = True
            continue
        if event[0] != "poll":
            continue
        start, timeout, _ = event[1:]
        if asking and (timeout < 0 or timeout > 50):
            asking = False
        if timeout <= 0:
            continue
        deadline = start + timeout * 1000000
        if asking:
            if fresh:
                anchor, fresh = start, False
            limit = anchor + 52000000
        else:
            limit = anchor + 1002000000
        if anchor is None or deadline > limit:
            raise AssertionError("a wait of %d ms past its limit, by %.1f ms: %r"
                                 % (timeout, (deadline - limit) / 1e6, events))


# The test plays the terminal: how it answers the program's questions.
ANSWERS = {
    "colours": REPORTED + ATTRIBUTES,  # a terminal that knows its colours
    "attributes": ATTRIBUTES,          # one that answers only what every VT100 does
    "foreground": REPORTED[:REPORTED.index(b"\x1b]11")] + ATTRIBUTES,  # one colour of two
    "nothing": b"",                    # one that answers nothing
}


# Runs the program named after it once a line typed at the terminal is
# there to read.
AFTER_A_LINE = ("import os, select, sys; select.select([0], [], []); "
                "os.execv(sys.argv[1], sys.argv[1:])")


class Terminal:
    """The program on a pseudo-terminal, driven as a user and a terminal
    would: `answers` says what the terminal replies to its questions (None:
    nothing yet, the test answers), and `typed_first` is typed before the
    replies. A terminal that replies at once is waited for `patient`ly.
    `typed_at_start` is typed at once, into the terminal's line mode: a
    program that waits for it (AFTER_A_LINE) finds it there when it starts."""

    def __init__(self, answers="attributes", environment=None, typed_first=b"", argv=None,
                 patient=True, typed_at_start=b""):
        env = xterm_environment()
        if patient and answers != "nothing":
            env.update(patient_environment())
        env.update(environment or {})
        self.pid, self.fd = spawn(argv, env)
        self.seen = b""
        if typed_at_start:
            os.write(self.fd, typed_at_start)
        if env.get("TERM") not in (None, "", "dumb") and not env.get("NO_COLOR"):
            self.read_until(QUERY)
            if answers is not None:
                self.type(typed_first + ANSWERS[answers])
            if answers == "colours":
                self.read_until(TRIAL + QUERY_AGAIN)
                self.type(TAKEN)

    def read_until(self, wanted, timeout=10):
        text, self.seen = read_until(self.fd, self.seen, wanted, timeout)
        return text

    def read_some(self, timeout):
        """Reads what comes within `timeout` seconds; whether the program
        may still write."""
        chunk = read_some(self.fd, timeout)
        self.seen += chunk or b""
        return chunk != b""

    def read_rest(self, timeout=10):
        text, self.seen = self.seen + read_all(self.fd, timeout), b""
        return text

    def type(self, text):
        os.write(self.fd, text)

    def local_modes(self):
        return termios.tcgetattr(self.fd)[3]

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            self.wait()
        except (ProcessLookupError, ChildProcessError, OSError):
            pass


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
            [sys.executable, "-c", parent, PROGRAM], stdin=self.slave, stdout=self.slave,
            stderr=self.slave, env=xterm_environment(), start_new_session=True,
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
        text, self.seen = read_until(self.master, self.seen, wanted, timeout)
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
        wait_until(lambda: process_state(self.pid), "the program's state", accepts, timeout,
                   interval=0.001)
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


# Broken replies: a colour cut off, its other half in the 8-bit form, an
# unknown control string with no terminator, and both device-attributes
# forms, one of them 8-bit.
BROKEN = (b"\x1b]10;rgb:11\x9d11;rgb:ee/dd/cc\x9c\x1bP1$r0m\x1b_unended"
          + SECONDARY_ATTRIBUTES + b"\x9b?62;22c")

# Each kind of terminal a Session plays: what it replies, and after how long.
TERMINALS = {
    "colours": (ANSWERS["colours"], 0),
    "attributes": (ANSWERS["attributes"], 0),
    "silent": (ANSWERS["nothing"], 0),
    "late": (ANSWERS["colours"], 1.5),
    "broken": (BROKEN, 0),
}


class AnsweringScreen(pyte.Screen):
    """A screen that answers where its cursor is, as terminals do."""

    fd = None

    def write_process_input(self, data):
        if data.endswith("R") and self.fd is not None:
            os.write(self.fd, data.encode())


class Session:
    """The program on a pseudo-terminal `columns` wide, its output rendered
    by pyte, answering the colour question as `terminal` does."""

    def __init__(self, terminal="attributes", columns=80, rows=24, argv=None, environment=None):
        self.replies, self.delay = TERMINALS[terminal]
        env = xterm_environment()
        if terminal == "colours":
            # It replies at once, however busy the machine.
            env.update(patient_environment())
        env.update(environment or {})
        self.pid, self.fd = spawn(argv, env, columns, rows)
        self.screen = AnsweringScreen(columns, rows)
        self.screen.fd = self.fd
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.asked_at = None
        self.replied = False

    def pump(self, timeout):
        """Reads what the program writes for at most `timeout` seconds, and
        plays the terminal's replies when their time comes."""
        chunk = read_some(self.fd, timeout)
        if chunk == b"":
            return False
        if chunk:
            self.raw += chunk
            self.stream.feed(chunk)
            if self.asked_at is None and QUERY in self.raw:
                self.asked_at = time.monotonic()
        if (self.asked_at is not None and not self.replied
                and time.monotonic() - self.asked_at >= self.delay):
            self.replied = True
            if self.replies:
                os.write(self.fd, self.replies)
        return True

    def wait_for(self, accepts, what, timeout=10):
        end = time.monotonic() + timeout
        while not accepts():
            if time.monotonic() > end:
                raise AssertionError("%s; the screen:\n%s" % (what, "\n".join(self.lines())))
            if not self.pump(0.02):
                if accepts():
                    break
                raise AssertionError("ended before %s; the screen:\n%s"
                                     % (what, "\n".join(self.lines())))

    def wait_for_text(self, text, count=1):
        self.wait_for(lambda: self.text().count(text) >= count, "no %r" % text)

    def settle(self, seconds=0.15):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.pump(0.01):
            pass

    def type(self, keys):
        os.write(self.fd, keys)

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.lines())

    def line_with(self, text):
        """The last screen line holding `text`."""
        found = [line for line in self.lines() if text in line]
        if not found:
            raise AssertionError("no line with %r:\n%s" % (text, self.text()))
        return found[-1]

    def cursor(self):
        return self.screen.cursor.y, self.screen.cursor.x

    def resize(self, columns, rows):
        self.screen.resize(rows, columns)
        set_size(self.fd, columns, rows)

    def local_modes(self):
        return termios.tcgetattr(self.fd)[3]

    def close(self):
        if self.fd is None:
            return
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)
        self.fd = None

    def finish(self):
        """Ends the input and waits for the program; its exit status."""
        self.type(b"\x04")
        while self.pump(0.1):
            pass
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.fd = None
        return status


class SessionCase(unittest.TestCase):
    """Cases on Sessions, each started at the first question and closed at
    the end."""

    def start(self, *args, **kwargs):
        session = Session(*args, **kwargs)
        self.addCleanup(session.close)
        session.wait_for_text(COLUMNS_TEXT.rstrip())
        return session

    def assert_read_as(self, session, number):
        """Finishes the pass: the per-line question names the columns read."""
        session.type(b"100\n50\n-1\n")
        session.wait_for_text(PER_LINE_TEXT)
        self.assertIn("%s%s]?" % (PER_LINE_TEXT, number), session.text())
