// POSIX terminals: colours and title by escape sequences, written only when
// standard output is a terminal. The terminal's own colours and title come
// back when the run ends, by end of input or by a signal.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string_view>

#include "console/terminal.h"

namespace {

// Text and background by SGR for every terminal, and the window's default
// colours by OSC 10/11 where the terminal supports them, so the whole
// window changes as the Windows console's colour command does.
constexpr std::string_view kNormalSequence =
    "\x1b[0;34;103m\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a";
constexpr std::string_view kAlertSequence =
    "\x1b[0;31;106m\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a";

// Saves the terminal's title on its stack, then sets ours.
constexpr std::string_view kTitleSequence = "\x1b[22;0t\x1b]2;Velmora - by QUORVANE\a";

// Plain attributes, the default colours, and the saved title.
constexpr std::string_view kRestoreSequence = "\x1b[0m\x1b]110\a\x1b]111\a\x1b[23;0t";

// What the terminal shows of ours, read by the signal handlers.
constexpr sig_atomic_t kNoMode = 0;
constexpr sig_atomic_t kNormalMode = 1;
constexpr sig_atomic_t kAlertMode = 2;
volatile sig_atomic_t modeShown = kNoMode;
volatile sig_atomic_t titled = 0;

bool terminalChanged() {
  return modeShown != kNoMode || titled;
}

bool isTerminal = false;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Lets a handler's own signal through again, so that raising it takes effect
// at once.
void unblock(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void writeAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

// Gives the terminal back, then lets the signal take its default course.
void restoreAndRaise(int signalNumber) {
  if (terminalChanged()) {
    writeAll(kRestoreSequence);
  }
  signal(signalNumber, SIG_DFL);
  unblock(signalNumber);
  raise(signalNumber);
}

// Ctrl+Z: the shell gets its own terminal back while the program is stopped,
// and ours is shown again when it continues.
void onStopSignal(int signalNumber) {
  restoreAndRaise(signalNumber);
  handle(signalNumber, onStopSignal);
  if (modeShown != kNoMode) {
    writeAll(modeShown == kAlertMode ? kAlertSequence : kNormalSequence);
  }
  if (titled) {
    writeAll(kTitleSequence);
  }
}

}  // namespace

void terminalOpen() {
  // A closed pipe on standard output ends the program quietly, even when
  // the parent ignored the signal.
  signal(SIGPIPE, SIG_DFL);
  isTerminal = isatty(STDOUT_FILENO) == 1;
  if (!isTerminal) {
    return;
  }
  for (int signalNumber : kEndingSignals) {
    handle(signalNumber, restoreAndRaise);
  }
  handle(SIGTSTP, onStopSignal);
}

long terminalRead(char* data, long size) {
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, data, static_cast<size_t>(size));
    if (count >= 0 || errno != EINTR) {
      return static_cast<long>(count);
    }
  }
}

bool terminalInputReady() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&input, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // An error of poll's own is left for the read to report.
  return ready != 0;
}

bool terminalWrite(const char* data, long size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, static_cast<size_t>(size));
    if (written <= 0) {
      if (written == 0) {
        errno = EIO;
        return false;
      }
      if (errno == EINTR) {
        continue;
      }
      if (errno == EPIPE) {
        // SIGPIPE was blocked: a closed pipe still ends the program by it.
        unblock(SIGPIPE);
        raise(SIGPIPE);
        errno = EPIPE;
      }
      return false;
    }
    data += written;
    size -= static_cast<long>(written);
  }
  return true;
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  if (!isTerminal) {
    return;
  }
  modeShown = mode == ColourMode::alert ? kAlertMode : kNormalMode;
  out << (mode == ColourMode::alert ? kAlertSequence : kNormalSequence);
}

void terminalShowTitle(std::ostream& out) {
  if (!isTerminal) {
    return;
  }
  titled = 1;
  out << kTitleSequence;
}

void terminalRestore(std::ostream& out) {
  if (!isTerminal || !terminalChanged()) {
    return;
  }
  out << kRestoreSequence;
  out.flush();
  modeShown = kNoMode;
  titled = 0;
}
