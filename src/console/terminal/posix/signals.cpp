// SPDX-License-Identifier: MIT
// The handlers read only what the parts keep for them in handler_state.h:
// the terminal's modes and the move to the answer's end (edited answer),
// the mode and title shown and their restores (presenter), the wake pipe
// (input), and the output held (descriptors). They write with the descriptors'
// signal-safe writes, bounded in time so that a terminal that holds its
// output does not hold up the signal.
#include "console/terminal/posix/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/edit.h"
#include "console/terminal/posix/handler_state.h"
#include "console/terminal/posix/input.h"
#include "console/terminal/posix/presenter.h"

namespace {

// Signals whose default action ends the process, a crash's among them, and
// the stops.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT,
                                  SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The ending signals that come from outside, not from a fault of the
// program's own: blocked, with the stops, while a handler of either runs,
// so that none nests inside another and finds its work half done. A crash
// inside a handler still ends the run at once.
constexpr int kSentSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

// How long a handler may wait in all on a terminal that holds its output.
constexpr int kHandlerWriteMilliseconds = 100;

// Where a stop's handler is, and whether a continue came before its stop
// was sent again.
HandlerState::Signals& signals = handlerState.signals;

void addStops(sigset_t& set) {
  for (int signalNumber : kStopSignals) {
    sigaddset(&set, signalNumber);
  }
}

// With `blocking`, the stops and the sent ending signals wait while the
// handler runs.
void handle(int signalNumber, void (*handler)(int), bool blocking) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (blocking) {
    addStops(action.sa_mask);
    for (int sent : kSentSignals) {
      sigaddset(&action.sa_mask, sent);
    }
  }
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void changeStops(int how) {
  sigset_t set;
  sigemptyset(&set);
  addStops(set);
  sigprocmask(how, &set, nullptr);
}

// A signal the parent ignored (nohup, a background job without job
// control) stays ignored. For SIGXFSZ a write past the file size limit
// then fails, and the run ends with its write error.
bool ignoredAtStart(int signalNumber) {
  struct sigaction action = {};
  return sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Gives the terminal back, then lets the signal take its default course.
void restoreAndRaise(int signalNumber) {
  const int savedErrno = errno;
  giveTerminalBack();
  endWriteBounds();
  signal(signalNumber, SIG_DFL);
  unblockSignal(signalNumber);
  raise(signalNumber);
  errno = savedErrno;
}

bool aStopBlocked() {
  sigset_t blocked;
  if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) {
    return false;
  }
  for (int signalNumber : kStopSignals) {
    if (sigismember(&blocked, signalNumber) == 1) {
      return true;
    }
  }
  return false;
}

// A stop: the shell gets its own terminal back while the program is
// stopped, and ours is shown again when it continues. The stop is sent
// again while it is still blocked, in its handler: a continue from then on
// discards it, as the kernel discards a pending stop, and one that came
// before is noted by the continue's handler, so that the stop never
// outlives a continue. It is sent by kill, not raise, which blocks every
// signal around its own kill: a continue pending then would be discarded
// by the stop. Other stops wait until the terminal is shown again and the
// notes are cleared, then each is handled afresh.
void onStopSignal(int signalNumber) {
  signals.stopPhase = kBeforeStop;
  const int savedErrno = errno;
  giveTerminalBack();
  signal(signalNumber, SIG_DFL);
  kill(getpid(), signalNumber);
  signals.stopPhase = kStopSent;
  if (signals.continuedInStop) {
    // Ignoring a signal discards it where it is pending.
    signal(signalNumber, SIG_IGN);
  } else {
    unblockSignal(signalNumber);
  }
  changeStops(SIG_BLOCK);
  handle(signalNumber, onStopSignal, true);
  boundWrites(kHandlerWriteMilliseconds);
  resumeTerminalMode();
  presenterShowAgain();
  unboundWrites();
  noteContinued();
  signals.continuedInStop = 0;
  // A stop that came meanwhile is handled now, with nothing of this one's
  // left to mislead it.
  changeStops(SIG_UNBLOCK);
  signals.stopPhase = kNoStop;
  errno = savedErrno;
}

// A continue that comes before a stop's handler has sent the stop again,
// or just before the handler began (the stop blocked already), cancels
// that stop.
void onContinue(int) {
  const int savedErrno = errno;
  if (signals.stopPhase == kBeforeStop || (signals.stopPhase == kNoStop && aStopBlocked())) {
    signals.continuedInStop = 1;
  }
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  noteResized();
  errno = savedErrno;
}

}  // namespace

// Its mode, colours and title; the writes as far as the terminal takes them
// within the handler's bound.
void giveTerminalBack() {
  boundWrites(kHandlerWriteMilliseconds);
  moveToAnswerEnd();
  restoreTerminalMode();
  presenterTakeBack();
  unboundWrites();
}

void handleEndingSignals() {
  for (int signalNumber : kEndingSignals) {
    if (!ignoredAtStart(signalNumber)) {
      handle(signalNumber, restoreAndRaise, true);
    }
  }
  for (int signalNumber : kStopSignals) {
    if (!ignoredAtStart(signalNumber)) {
      handle(signalNumber, onStopSignal, true);
    }
  }
  handle(SIGCONT, onContinue, false);
}

void handleResizes() {
  handle(SIGWINCH, onResize, false);
}

void unblockSignal(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
