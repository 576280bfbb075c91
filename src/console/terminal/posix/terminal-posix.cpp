// SPDX-License-Identifier: MIT
// POSIX terminals: the entry to the parts below it, each owning one thing.
// Calls go one way, from here down:
//   signals          the handlers: the terminal given back, shown again
//   edit             the edited answer, read as an event loop, and the
//                    terminal's mode
//   presenter        how a mode and the title are shown
//   asking           the questions to the terminal and its replies
//   input            what the terminal sends, decoded; the wake pipe
//   descriptors      standard input and output, and output held
// with handler_state.h, what the handlers read, and the portable core
// beside them (../core/): the decoder, the editor, the view, F7's list and
// the written row.
// The terminal is given back when the run ends, by end of input or by a
// signal, and shown again when a stopped run continues.
#include <errno.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "console/terminal/core/written_row.h"
#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/edit.h"
#include "console/terminal/posix/presenter.h"
#include "console/terminal/posix/signals.h"
#include "console/terminal/terminal.h"

namespace {

// A terminal that TERM names: set, not empty, and not "dumb".
bool termNamesATerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void terminalOpen() {
  // A closed pipe on standard output ends the program quietly, even when
  // the parent ignored the signal.
  signal(SIGPIPE, SIG_DFL);
  if (!outputIsTerminal() || !termNamesATerminal()) {
    return;
  }
  presenterOpen();
  handleEndingSignals();
  if (inputIsOutputTerminal() && startEditing()) {
    handleResizes();
  }
  presenterChoose(editingAnswers());
}

long terminalRead(char* data, long size) {
  if (editingAnswers()) {
    return readEditedLine(data, size);
  }
  return readStandardInput(data, size);
}

bool terminalInputReady() {
  // Each edited answer is echoed as it is read: the question first.
  if (editingAnswers()) {
    return false;
  }
  return standardInputReady();
}

// Out of line, so that the buffer's copy, which calls it only when full or
// flushed, stays cheap; a system call costs far more anyway.
[[gnu::noinline]] bool terminalWrite(const char* data, long size) {
  bool written;
  const std::string_view text(data, static_cast<std::size_t>(size));
  if (presenterPaints(text)) {
    const std::string shown = painted(text);
    written = editingAnswers() ? writeOut(shown, answerTypedAhead())
                               : writeFully(shown.data(), shown.size());
  } else if (editingAnswers()) {
    rowWritten(text);
    written = writeOut(text, answerTypedAhead());
  } else {
    written = writeFully(data, static_cast<std::size_t>(size));
  }
  if (written) {
    return true;
  }
  if (errno == EPIPE) {
    // SIGPIPE was blocked: a closed pipe still ends the program by it.
    unblockSignal(SIGPIPE);
    raise(SIGPIPE);
    errno = EPIPE;
  }
  return false;
}

bool terminalShowsWholeWindow() {
  return presenterShowsWholeWindow();
}

void terminalShowMode(std::ostream& out, ColourMode mode) {
  presenterShowMode(out, mode);
}

void terminalShowTitle(std::ostream& out) {
  presenterShowTitle(out);
}

void terminalRestore(std::ostream& out) {
  presenterRestore(out);
  writeHeldOutput();
  finishEditing();
}

void terminalAbandon() {
  giveTerminalBack();
}

const char* terminalHelpEndOfInput() {
  return "A run ends at the end of standard input: Ctrl+D at a terminal, or the end\n"
         "of a piped file. Ctrl+C ends it too.\n";
}

const char* terminalHelpManual() {
  return "Full manual: man velmora, or make man in the source tree\n";
}
