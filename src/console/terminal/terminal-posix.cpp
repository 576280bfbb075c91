// SPDX-License-Identifier: MIT
// POSIX terminals: the entry to the parts below it, each owning one thing.
// Calls go one way, from here down:
//   signals-posix    the handlers: the terminal given back, shown again
//   edit-posix       the edited answer and the terminal's mode
//   presenter-posix  how a mode and the title are shown
//   asking-posix     the questions to the terminal and its replies
//   input-posix      what the terminal sends, decoded; the wake pipe
//   written_row      the text written since the last line end
//   descriptors-posix  standard input and output, and output held
// with the portable parts beside them: terminal_input (the decoder),
// line_editor, line_view and list_box.
// The terminal is given back when the run ends, by end of input or by a
// signal, and shown again when a stopped run continues.
#include <errno.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "console/terminal/descriptors-posix.h"
#include "console/terminal/edit-posix.h"
#include "console/terminal/presenter-posix.h"
#include "console/terminal/signals-posix.h"
#include "console/terminal/terminal.h"
#include "console/terminal/written_row.h"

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
  if (rowsFilled() || (rowsPainted() && text.find('\n') != std::string_view::npos)) {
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

const char* terminalHelpEndOfInput() {
  return "A run ends at the end of standard input: Ctrl+D at a terminal, or the end\n"
         "of a piped file. Ctrl+C ends it too.\n";
}

const char* terminalHelpManual() {
  return "Full manual: man velmora, or make man in the source tree\n";
}
