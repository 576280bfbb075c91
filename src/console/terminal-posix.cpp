// SPDX-License-Identifier: MIT
// POSIX terminals: standard input and output as descriptors, and the
// colours and title by escape sequences. How a mode is shown is chosen once,
// at start:
// - whole window: the terminal reported its default colours before the
//   first question, so the mode's colours become the window's default
//   colours (OSC 10/11) and every cell, old and new, takes them, as the
//   Windows console does;
// - cell colours: SGR colours for the text that follows;
// - nothing, when TERM names no terminal or standard output is not one;
//   NO_COLOR leaves the title alone.
// The terminal is given back when the run ends, by end of input or by a
// signal, and shown again when a stopped run continues.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "console/terminal-posix.h"
#include "console/terminal.h"

namespace {

constexpr std::string_view kWindowNormal = "\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a";
constexpr std::string_view kWindowAlert = "\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a";
constexpr std::string_view kCellNormal = "\x1b[0;34;103m";
constexpr std::string_view kCellAlert = "\x1b[0;31;106m";
constexpr std::string_view kCellRestore = "\x1b[0m";

// Saves the terminal's title on its stack, then sets ours; and takes it back.
// GNU screen has no title stack: it keeps the title as the window's
// hardstatus, which was empty before.
constexpr std::string_view kTitleSequence = "\x1b[22;0t\x1b]2;Velmora - by QUORVANE\a";
constexpr std::string_view kTitleRestore = "\x1b[23;0t";
constexpr std::string_view kScreenTitleRestore = "\x1b[23;0t\x1b]2;\a";
std::string_view titleRestore = kTitleRestore;

enum class Presenter { none, cells, wholeWindow };
Presenter presenter = Presenter::none;
bool titleAllowed = false;

// The window's own colours, sent back at the end; built once at start so
// that a signal handler can write it.
char windowRestore[2 * 64 + 16];
std::size_t windowRestoreSize = 0;

// What the terminal shows of ours, read by the signal handlers.
constexpr sig_atomic_t kNoMode = 0;
constexpr sig_atomic_t kNormalMode = 1;
constexpr sig_atomic_t kAlertMode = 2;
volatile sig_atomic_t modeShown = kNoMode;
volatile sig_atomic_t titled = 0;

std::string_view modeSequence(sig_atomic_t mode) {
  const bool alert = mode == kAlertMode;
  if (presenter == Presenter::wholeWindow) {
    return alert ? kWindowAlert : kWindowNormal;
  }
  return alert ? kCellAlert : kCellNormal;
}

std::string_view colourRestore() {
  if (presenter == Presenter::wholeWindow) {
    return std::string_view(windowRestore, windowRestoreSize);
  }
  return kCellRestore;
}

// The window gets back the colours it reported, or its defaults when a
// reported colour is not there.
void buildWindowRestore(const TerminalColours& replies) {
  std::string text;
  text += replies.foreground.empty() ? "\x1b]110\a" : "\x1b]10;" + replies.foreground + "\a";
  text += replies.background.empty() ? "\x1b]111\a" : "\x1b]11;" + replies.background + "\a";
  windowRestoreSize = std::min(text.size(), sizeof windowRestore);
  std::memcpy(windowRestore, text.data(), windowRestoreSize);
}

// A terminal that TERM names: set, not empty, and not "dumb".
bool termNamesATerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// GNU screen, not a tmux inside it.
bool insideScreen() {
  const char* session = std::getenv("STY");
  return session != nullptr && *session != '\0' && std::getenv("TMUX") == nullptr;
}

bool noColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

// Signals whose default action ends the process, a crash's among them, and
// the stops.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT,
                                  SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

// Everything of ours off the terminal: its mode, colours and title.
void giveBack() {
  moveToAnswerEnd();
  restoreTerminalMode();
  if (modeShown != kNoMode) {
    writeAllOut(colourRestore());
  }
  if (titled) {
    writeAllOut(titleRestore);
  }
}

// Gives the terminal back, then lets the signal take its default course.
void restoreAndRaise(int signalNumber) {
  const int savedErrno = errno;
  giveBack();
  signal(signalNumber, SIG_DFL);
  unblockSignal(signalNumber);
  raise(signalNumber);
  errno = savedErrno;
}

// A stop: the shell gets its own terminal back while the program is
// stopped, and ours is shown again when it continues.
void onStopSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreAndRaise(signalNumber);
  handle(signalNumber, onStopSignal);
  resumeTerminalMode();
  if (modeShown != kNoMode) {
    writeAllOut(modeSequence(modeShown));
  }
  if (titled) {
    writeAllOut(kTitleSequence);
  }
  noteContinued();
  errno = savedErrno;
}

}  // namespace

void terminalOpen() {
  // A closed pipe on standard output ends the program quietly, even when
  // the parent ignored the signal.
  signal(SIGPIPE, SIG_DFL);
  if (isatty(STDOUT_FILENO) != 1 || !termNamesATerminal()) {
    return;
  }
  titleAllowed = true;
  const bool screen = insideScreen();
  if (screen) {
    titleRestore = kScreenTitleRestore;
  }
  for (int signalNumber : kEndingSignals) {
    handle(signalNumber, restoreAndRaise);
  }
  for (int signalNumber : kStopSignals) {
    handle(signalNumber, onStopSignal);
  }
  if (inputIsOutputTerminal()) {
    startEditing();
  }
  if (noColourWanted()) {
    return;
  }
  presenter = Presenter::cells;
  // GNU screen answers the device attributes itself at once, but passes the
  // colour questions on to the outer terminal: it is not asked.
  if (!screen && editingAnswers()) {
    const TerminalColours replies = askTerminal();
    if (!replies.foreground.empty() && !replies.background.empty()) {
      presenter = Presenter::wholeWindow;
      buildWindowRestore(replies);
    }
  }
}

bool terminalShowsWholeWindow() {
  return presenter == Presenter::wholeWindow;
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  if (presenter == Presenter::none) {
    return;
  }
  modeShown = mode == ColourMode::alert ? kAlertMode : kNormalMode;
  out << modeSequence(modeShown);
}

void terminalShowTitle(std::ostream& out) {
  if (!titleAllowed) {
    return;
  }
  titled = 1;
  out << kTitleSequence;
}

void terminalRestore(std::ostream& out) {
  if (modeShown != kNoMode) {
    out << colourRestore();
  }
  if (titled) {
    out << titleRestore;
  }
  out.flush();
  modeShown = kNoMode;
  titled = 0;
  finishEditing();
}

const char* terminalHelpEndOfInput() {
  return "A run ends at the end of standard input: Ctrl+D at a terminal, or the end\n"
         "of a piped file. Ctrl+C ends it too.\n";
}

const char* terminalHelpManual() {
  return "Full manual: man velmora\n";
}
