#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program in real terminal programs, started from a shell as a user
would: tmux and GNU screen. While it runs, its colours and title are in the
window; after Ctrl+D or Ctrl+C the shell gets the window back as it was.

tmux answers the colour questions when it knows the pane's colours (set
here by the window-style option), and takes the colours a program sets even
when it knows none: the program colours the whole pane either way. GNU
screen answers no colour question, so the program colours the cells there,
in the nearest of its 256 colours. screen inside a tmux pane, as Debian sets
it up, has each cell's colours read from tmux: F7's list, and the rows
after every redraw.

A client that is not installed is skipped.

usage: terminal_clients_test.py PROGRAM [unittest options]
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from pty_harness import (
    COLUMNS_TEXT, MAXIMUM_TEXT, PROGRAM, SCORE_TEXT, SHADES, TRY_AGAIN_TEXT, WINDOW_TITLE, main,
    pyte, spawn, wait_until)

# The texts as the clients show them: without the spaces at a line's end.
COLUMNS_SHOWN, MAXIMUM_SHOWN, TRY_AGAIN_SHOWN = (
    text.rstrip() for text in (COLUMNS_TEXT, MAXIMUM_TEXT, TRY_AGAIN_TEXT))
INVALID = "Invalid input"
PROMPT = "AFTER$"

# The window's colours in each mode, as tmux names a pane's colours.
PANE_NORMAL, PANE_ALERT = (tuple("#" + colour for colour in SHADES["24-bit"][mode])
                           for mode in ("normal", "alert"))
PANE_OWN = ("#111111", "#eeeeee")

# The cell colours in each mode, as (foreground, background) SGR colours:
# the nearest of 256.
CELL_NORMAL_256 = ((5, 26), (5, 229))
CELL_ALERT_256 = ((5, 160), (5, 80))
CELL_DEFAULT = (None, None)

# How the run ends: the key, as tmux and screen are told to type it.
ENDINGS = [("ctrl_d", "C-d", "\x04"), ("ctrl_c", "C-c", "\x03")]

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def colours_at(text, at):
    """The (foreground, background) that an SGR stream sets for the text at
    `at`; None is the terminal's own colour."""
    foreground = background = None
    for match in SGR.finditer(text, 0, at):
        codes = [int(code or 0) for code in re.split("[;:]", match.group(1))]
        while codes:
            code = codes.pop(0)
            if code == 0:
                foreground = background = None
            elif code == 39:
                foreground = None
            elif code == 49:
                background = None
            elif 30 <= code <= 37 or 90 <= code <= 97:
                foreground = code
            elif 40 <= code <= 47 or 100 <= code <= 107:
                background = code
            elif code in (38, 48) and codes:
                # An indexed or direct colour: named by its whole value.
                length = 2 if codes[0] == 5 else 4
                value = tuple(codes[:length])
                del codes[:length]
                if code == 38:
                    foreground = value
                else:
                    background = value
    return foreground, background


def colours_before(text, wanted, last=True):
    """The cell colours of the first (or last) `wanted` in `text`."""
    at = text.rfind(wanted) if last else text.find(wanted)
    if at < 0:
        raise AssertionError("no %r in %r" % (wanted, text[-600:]))
    return colours_at(text, at)


def wait_for(read, wanted, what):
    """Polls `read` until it gives `wanted` (or, for a callable, a value it
    accepts); fails with the last value seen."""
    accepts = wanted if callable(wanted) else (lambda value: value == wanted)
    return wait_until(read, what, accepts, interval=0.05)


def shell_command(program):
    """A shell with a prompt of its own, from which the program is run."""
    return "env PS1=%s sh" % shlex.quote(PROMPT + " "), shlex.quote(program)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class Tmux(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.sockets = []

    def tearDown(self):
        for socket in self.sockets:
            subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)
        self.directory.cleanup()

    def tmux_command(self, *args):
        return ["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args)

    def tmux(self, *args):
        result = subprocess.run(self.tmux_command(*args), capture_output=True, text=True,
                                timeout=10)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def start(self, known_colours):
        shell, program = shell_command(PROGRAM)
        # A server of its own for each run.
        self.socket = os.path.join(self.directory.name, "socket%d" % len(self.sockets))
        self.sockets.append(self.socket)
        self.tmux("new-session", "-d", "-s", "velmora", "-x", "100", "-y", "30", shell)
        if known_colours:
            self.tmux("set", "-p", "-t", "velmora", "window-style",
                      "fg=%s,bg=%s" % PANE_OWN)
        self.tmux("select-pane", "-t", "velmora", "-T", "before")
        self.own = self.pane_colours()
        wait_for(self.screen, lambda text: PROMPT in text, "the shell's prompt")
        self.tmux("send-keys", "-t", "velmora", "-l", program)
        self.tmux("send-keys", "-t", "velmora", "Enter")
        self.wait_for_text(COLUMNS_SHOWN)

    def type(self, text):
        self.tmux("send-keys", "-t", "velmora", "-l", text)
        self.tmux("send-keys", "-t", "velmora", "Enter")

    def screen(self):
        """The pane's text with its cells' SGR colours."""
        return self.tmux("capture-pane", "-p", "-e", "-t", "velmora")

    def wait_for_text(self, wanted, count=1):
        return wait_for(self.screen, lambda text: text.count(wanted) >= count,
                        "waiting for %r" % wanted)

    def pane_colours(self):
        return tuple(self.tmux("display", "-p", "-t", "velmora",
                               "#{pane_fg} #{pane_bg}").split())

    def pane_title(self):
        return self.tmux("display", "-p", "-t", "velmora", "#{pane_title}").rstrip("\n")

    def test_whole_pane_where_tmux_knows_its_colours(self):
        for name, key, _ in ENDINGS:
            with self.subTest(ending=name):
                self.start(known_colours=True)
                self.assertEqual(self.own, PANE_OWN)
                wait_for(self.pane_colours, PANE_NORMAL, "normal at start")
                self.assertEqual(self.pane_title(), WINDOW_TITLE)
                self.type("0")
                self.wait_for_text(TRY_AGAIN_SHOWN)
                wait_for(self.pane_colours, PANE_ALERT, "alert after a bad answer")
                self.type("8")
                self.wait_for_text(MAXIMUM_SHOWN)
                wait_for(self.pane_colours, PANE_NORMAL, "normal after a good answer")
                # The whole pane is coloured by its defaults: no cell has a
                # colour of its own.
                text = self.screen()
                shown = {colours_at(text, match.end()) for match in SGR.finditer(text)}
                self.assertLessEqual(shown, {CELL_DEFAULT}, text)
                self.tmux("send-keys", "-t", "velmora", key)
                self.wait_for_text(PROMPT, 2)
                wait_for(self.pane_colours, PANE_OWN, "the pane's own colours after the end")
                wait_for(self.pane_title, "before", "the pane's own title after the end")

    def test_whole_pane_where_tmux_knows_no_colours(self):
        for name, key, _ in ENDINGS:
            with self.subTest(ending=name):
                self.start(known_colours=False)
                wait_for(self.pane_colours, PANE_NORMAL, "normal at start")
                self.type("0")
                self.wait_for_text(TRY_AGAIN_SHOWN)
                wait_for(self.pane_colours, PANE_ALERT, "alert after a bad answer")
                self.tmux("send-keys", "-t", "velmora", key)
                text = self.wait_for_text(PROMPT, 2)
                wait_for(self.pane_colours, self.own, "the pane's own colours after the end")
                # Nothing coloured in the cells either.
                self.type("echo done")
                text = self.wait_for_text("\ndone")
                self.assertEqual(colours_before(text, "\ndone"), CELL_DEFAULT, text)
                wait_for(self.pane_title, "before", "the pane's own title after the end")


class ScreenClient:
    """GNU screen attached to a pseudo-terminal of our own, which plays the
    user's terminal: everything screen draws is kept, so that the colours of
    its cells can be told. `answer_background` makes it answer screen's
    background colour question as xterm does."""

    def __init__(self, directory, answer_background=False):
        self.name = "velmora"
        rc = os.path.join(directory, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\n")
        self.env = dict(os.environ, SCREENDIR=os.path.join(directory, "sockets"),
                        SYSSCREENRC="/dev/null", TERM="xterm-256color")
        os.mkdir(self.env["SCREENDIR"], 0o700)
        shell, _ = shell_command(PROGRAM)
        self.pid, self.fd = spawn(["sh", "-c", "exec screen -c %s -S %s %s"
                                   % (shlex.quote(rc), self.name, shell)], self.env)
        self.answer_background = answer_background
        self.drawn = ""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.hardcopy_path = os.path.join(directory, "hardcopy")

    def read(self):
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            text = chunk.decode("utf-8", "replace")
            if self.answer_background and "\x1b]11;?" in text:
                os.write(self.fd, b"\x1b]11;rgb:eeee/eeee/eeee\x1b\\")
            with self.lock:
                self.drawn += text

    def command(self, *args):
        return subprocess.run(["screen", "-S", self.name] + list(args), env=self.env,
                              capture_output=True, text=True, timeout=10).stdout

    def stuff(self, text):
        self.command("-X", "stuff", text)

    def hardcopy(self):
        if os.path.exists(self.hardcopy_path):
            os.remove(self.hardcopy_path)
        self.command("-X", "hardcopy", self.hardcopy_path)
        try:
            with open(self.hardcopy_path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for_text(self, wanted, count=1):
        return wait_for(self.hardcopy, lambda text: text.count(wanted) >= count,
                        "waiting for %r" % wanted)

    def title(self):
        return self.command("-Q", "title")

    def hardstatus(self):
        return self.command("-Q", "windows", "%h")

    def redrawn(self):
        """All that screen drew, after it has drawn the window again."""
        with self.lock:
            before = len(self.drawn)
        self.command("-X", "redisplay")
        wait_for(lambda: len(self.drawn) > before, True, "a redisplay")
        time.sleep(0.3)
        with self.lock:
            return self.drawn

    def close(self):
        self.command("-X", "quit")
        end = time.monotonic() + 5
        while os.waitpid(self.pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                break
            time.sleep(0.05)
        os.close(self.fd)


@unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed")
class Screen(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        self.directory.cleanup()

    def start(self, **kwargs):
        directory = tempfile.mkdtemp(dir=self.directory.name)
        client = ScreenClient(directory, **kwargs)
        self.clients.append(client)
        client.wait_for_text(PROMPT)
        self.title = client.title()
        self.hardstatus = client.hardstatus()
        client.stuff(shlex.quote(PROGRAM) + "\n")
        client.wait_for_text(COLUMNS_SHOWN)
        return client

    def test_cell_colours_and_the_window_given_back(self):
        for name, _, key in ENDINGS:
            with self.subTest(ending=name):
                s = self.start()
                self.assertEqual(colours_before(s.redrawn(), COLUMNS_SHOWN), CELL_NORMAL_256)
                s.stuff("0\n")
                s.wait_for_text(TRY_AGAIN_SHOWN)
                self.assertEqual(colours_before(s.redrawn(), TRY_AGAIN_SHOWN), CELL_ALERT_256)
                s.stuff("8\n")
                s.wait_for_text(MAXIMUM_SHOWN)
                self.assertEqual(colours_before(s.redrawn(), MAXIMUM_SHOWN), CELL_NORMAL_256)
                s.stuff(key)
                s.wait_for_text(PROMPT, 2)
                s.stuff("echo done\n")
                s.wait_for_text("\ndone")
                drawn = s.redrawn()
                self.assertEqual(colours_before(drawn, PROMPT), CELL_DEFAULT, drawn[-600:])
                self.assertEqual(colours_before(drawn, "done"), CELL_DEFAULT)
                # The window's own title is not the program's to change.
                self.assertEqual(s.title(), self.title)

    def test_hardstatus_given_back(self):
        # screen keeps the program's title (OSC 2) as the window's
        # hardstatus; it has no title stack (CSI 23 t), so the program
        # empties it at the end.
        s = self.start()
        self.assertEqual(s.hardstatus(), WINDOW_TITLE)
        s.stuff("\x04")
        s.wait_for_text(PROMPT, 2)
        self.assertEqual(s.hardstatus(), self.hardstatus)

    def test_answer_kept_when_the_terminal_answers_screens_question(self):
        # screen would pass the background question on to the user's
        # terminal but answer the device attributes itself at once: the
        # terminal's late reply would come as typed text, in front of the
        # first answer.
        s = self.start(answer_background=True)
        s.stuff("8\n")
        text = wait_for(s.hardcopy, lambda text: MAXIMUM_SHOWN in text or TRY_AGAIN_SHOWN in text,
                        "the next question")
        self.assertNotIn(INVALID, text)
        self.assertNotIn("]11;", text)


# The box's top and bottom edge, as F7's list shows it.
BOX_EDGE = re.compile(r"^\+-+\+$")


def box_rows(lines):
    return [y for y, line in enumerate(lines) if BOX_EDGE.match(line.rstrip())]


@unittest.skipUnless(shutil.which("tmux") and shutil.which("screen"),
                     "tmux or GNU screen is not installed")
class ScreenInTmux(unittest.TestCase):
    """GNU screen with Debian's settings (its system screenrc; altscreen off,
    so that it has no alternate screen; bce off, so that its erase paints
    nothing) in a tmux pane 80 by 24, the program run from a shell in it.
    tmux's variables reach screen's shell: the program is inside screen all
    the same. Each cell's colours are read from tmux's copy of the pane."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.servers = []

    def tearDown(self):
        # screen outlives the tmux pane it was attached to: it is ended first.
        for socket, env in self.servers:
            subprocess.run(["screen", "-S", "velmora", "-X", "quit"], env=env,
                           capture_output=True, timeout=10)
            subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)

    def start(self):
        """A new tmux server, screen in its pane, the program at its first
        question."""
        directory = tempfile.mkdtemp(dir=self.directory.name)
        self.socket = os.path.join(directory, "tmux")
        rc = os.path.join(directory, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\n")
        screens = os.path.join(directory, "screens")
        os.mkdir(screens, 0o700)
        self.env = dict(os.environ, SCREENDIR=screens)
        self.env.pop("SYSSCREENRC", None)
        self.servers.append((self.socket, self.env))
        shell, _ = shell_command(PROGRAM)
        self.tmux("new-session", "-d", "-s", "velmora", "-x", "80", "-y", "24",
                  "screen -c %s -S velmora %s" % (shlex.quote(rc), shell))
        wait_for(self.text, lambda text: PROMPT in text, "the shell's prompt")
        self.keys(shlex.quote(PROGRAM), "Enter")
        self.wait_for_text(COLUMNS_SHOWN)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
                                capture_output=True, text=True, timeout=10, env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def keys(self, *keys):
        """Types each of `keys`: text, or a key as tmux names it."""
        for key in keys:
            literal = [] if key in ("Enter", "Escape", "Right", "F7", "C-z", "C-l") else ["-l"]
            self.tmux("send-keys", "-t", "velmora", *literal, key)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "velmora")

    def wait_for_text(self, wanted, count=1):
        return wait_for(self.text, lambda text: text.count(wanted) >= count,
                        "waiting for %r" % wanted)

    def pane(self):
        """The pane as pyte renders tmux's copy of it, each cell with its
        colours, and the cursor's row."""
        width, height, row = (int(value) for value in self.tmux(
            "display", "-p", "-t", "velmora", "#{pane_width} #{pane_height} #{cursor_y}").split())
        captured = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "velmora")
        screen = pyte.Screen(width, height)
        pyte.Stream(screen).feed(captured.rstrip("\n").replace("\n", "\r\n"))
        return screen, row

    def unpainted(self, background, first=None):
        """The rows from `first` (the cursor's row unless given) to the
        bottom with cells not in `background`: their first such column,
        how many there are, and the row's text."""
        screen, row = self.pane()
        wrong = {}
        for y in range(row if first is None else first, screen.lines):
            columns = [x for x in range(screen.columns) if screen.buffer[y][x].bg != background]
            if columns:
                wrong[y] = (columns[0], len(columns), screen.display[y].rstrip())
        return wrong

    def assert_painted(self, background, what, first=None):
        """The rows from the cursor's down (or from `first`) become painted
        in `background`, to the edge."""
        try:
            wait_for(lambda: self.unpainted(background, first), {}, what)
        except AssertionError:
            self.fail("%s: rows not painted (first column, count, text): %r"
                      % (what, self.unpainted(background, first)))

    def enter_mode(self, mode):
        """Scores typed down to the pane's bottom row, the last of them
        rejected for the alert mode: the mode's background."""
        self.keys("8", "Enter", "100", "Enter")
        for score in range(10):
            self.keys(str(score), "Enter")
        self.wait_for_text((SCORE_TEXT % 11).rstrip())
        if mode == "alert":
            self.keys("x", "Enter")
            self.wait_for_text(TRY_AGAIN_SHOWN)
        time.sleep(0.3)
        # The nearest of 256, as inside tmux: screen passes them on to it.
        return SHADES["256"][mode][1]

    def test_the_list_leaves_nothing_behind(self):
        # No room below the answer, and no alternate screen to open the
        # list on above: it opens below all the same, the rows above moved
        # up, and leaves nothing to draw back when it closes.
        for mode in ("normal", "alert"):
            for key in ("Escape", "Right", "Enter"):
                with self.subTest(mode=mode, key=key):
                    self.start()
                    background = self.enter_mode(mode)
                    self.keys("7")
                    time.sleep(0.3)
                    before, row = self.pane()
                    before = [line.rstrip() for line in before.display[:row + 1]]
                    self.keys("F7")
                    rows = wait_for(lambda: box_rows(self.pane()[0].display), len, "the list")
                    screen, at = self.pane()
                    # The question and the answer just above the box, the
                    # rows above them as they were; the rows beside the box
                    # painted while it shows.
                    self.assertEqual([line.rstrip() for line in screen.display[:rows[0]]],
                                     before[len(before) - rows[0]:])
                    self.assertEqual(at, rows[0] - 1)
                    self.assert_painted(background, "the list open", rows[0])
                    self.keys(key)
                    wait_for(lambda: box_rows(self.text().splitlines()), [], "the list closed")
                    self.assert_painted(background, "after %s" % key)
                    if key == "Escape":
                        screen, at = self.pane()
                        self.assertEqual([line.rstrip() for line in screen.display[:at + 1]],
                                         before[len(before) - at - 1:])

    def test_every_redraw_paints_the_rows_from_the_answers_down(self):
        def stop_and_continue():
            self.keys("C-z")
            self.wait_for_text("Stopped")
            self.keys("fg", "Enter")

        def clear():
            self.keys("C-l")
            wait_for(lambda: self.pane()[1], 0, "the question at the top")

        redraws = [
            ("Ctrl+Z and fg", stop_and_continue),
            ("a shrink", lambda: self.tmux("resize-window", "-t", "velmora", "-x", "50")),
            ("a growth", lambda: self.tmux("resize-window", "-t", "velmora", "-x", "80")),
            ("Ctrl+L", clear),
        ]
        for mode in ("normal", "alert"):
            with self.subTest(mode=mode):
                self.start()
                background = self.enter_mode(mode)
                self.keys("12")
                for name, redraw in redraws:
                    redraw()
                    what = "after %s in the %s mode" % (name, mode)
                    # Painted, and still once the redraw has surely come.
                    for wait in (0.5, 1):
                        time.sleep(wait)
                        self.assert_painted(background, what)
                    screen, row = self.pane()
                    self.assertTrue(screen.display[row].rstrip().endswith(": 12"),
                                    "%s: %r" % (what, screen.display[row]))


if __name__ == "__main__":
    main()
