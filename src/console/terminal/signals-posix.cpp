// SPDX-License-Identifier: MIT
// The handlers read only what the parts keep for them, each marked in its
// part's state: the terminal's modes and the move to the answer's end
// (edited answer), the mode and title shown and their restores
// (presenter), and the wake pipe (input). They write with the descriptors'
// signal-safe writes.
#include "console/terminal/signals-posix.h"

#include <errno.h>
#include <signal.h>

#include "console/terminal/edit-posix.h"
#include "console/terminal/input-posix.h"
#include "console/terminal/presenter-posix.h"

namespace {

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
  presenterTakeBack();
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
  presenterShowAgain();
  noteContinued();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  noteResized();
  errno = savedErrno;
}

}  // namespace

void handleEndingSignals() {
  for (int signalNumber : kEndingSignals) {
    handle(signalNumber, restoreAndRaise);
  }
  for (int signalNumber : kStopSignals) {
    handle(signalNumber, onStopSignal);
  }
}

void handleResizes() {
  handle(SIGWINCH, onResize);
}

void unblockSignal(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
