// SPDX-License-Identifier: MIT
// The terminal's canonical mode would leave the line to the terminal
// driver, which knows no replies: they would be echoed and typed into
// answers. Here every byte the terminal sends goes through one decoder,
// which drops the replies wherever they come, and the program echoes each
// answer itself, after its own question, while it is typed.
#include "console/terminal/edit-posix.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/terminal/asking-posix.h"
#include "console/terminal/descriptors-posix.h"
#include "console/terminal/input-posix.h"
#include "console/terminal/line_editor.h"
#include "console/terminal/line_view.h"
#include "console/terminal/presenter-posix.h"
#include "console/terminal/written_row.h"

namespace {

// A lone ESC is the Esc key when nothing follows it within this time.
constexpr int kEscapeMilliseconds = 100;
// After a resize, how long the redraw waits for the cursor's place.
constexpr long kPlaceMilliseconds = 200;
constexpr std::string_view kAskPlace = "\x1b[6n";

struct Editing {
  bool on = false;
  LineEditor editor;
  LineView view;
  // The window's width, asked again after each resize; 0 until asked.
  int knownWidth = 0;
  // A resize asked the terminal where the cursor is; the redraw waits.
  bool awaitingPlace = false;
  timespec placeAskedAt = {};
  // The places asked whose reports have not come yet.
  int placesOutstanding = 0;
  bool endOfInput = false;
  // A line, or part of one, not yet all taken by the reader.
  std::string handedOut;
  std::size_t handedOutTaken = 0;
  // Read by the signal handlers, all set before they are installed but
  // for the move, which is empty while it is being changed.
  termios ownMode = {};
  termios editingMode = {};
  volatile sig_atomic_t modeSet = 0;
  // What takes the cursor to the end of the answer drawn.
  char endMove[64] = {};
  volatile sig_atomic_t endMoveSize = 0;
};
Editing editing;

int windowWidth() {
  if (editing.knownWidth == 0) {
    editing.knownWidth = queryWindowWidth();
  }
  return editing.knownWidth;
}

long handOut(char* data, long size) {
  const std::size_t count =
      std::min(editing.handedOut.size() - editing.handedOutTaken, static_cast<std::size_t>(size));
  std::memcpy(data, editing.handedOut.data() + editing.handedOutTaken, count);
  editing.handedOutTaken += count;
  if (editing.handedOutTaken == editing.handedOut.size()) {
    editing.handedOut.clear();
    editing.handedOutTaken = 0;
  }
  return static_cast<long>(count);
}

long handOutAnswer(std::string text, char* data, long size) {
  editing.handedOut = std::move(text);
  editing.handedOutTaken = 0;
  return handOut(data, size);
}

unsigned char editingChar(const termios& mode, int which) {
  const cc_t c = mode.c_cc[which];
  return c == _POSIX_VDISABLE ? 0 : static_cast<unsigned char>(c);
}

void rememberEndMove() {
  editing.endMoveSize = 0;
  LineView moved = editing.view;
  const std::string move = moveToEnd(moved);
  if (move.size() <= sizeof editing.endMove) {
    std::memcpy(editing.endMove, move.data(), move.size());
    editing.endMoveSize = static_cast<sig_atomic_t>(move.size());
  }
}

// The question and the answer drawn again in a window now `width` wide.
std::string redrawResized(int reportedColumn) {
  editing.awaitingPlace = false;
  const int width = windowWidth();
  return redrawAll(editing.view, rowsUpAfterResize(editing.view, width, reportedColumn), width,
                   editing.editor.answer, editing.editor.cursor);
}

}  // namespace

bool startEditing() {
  if (tcgetattr(STDIN_FILENO, &editing.ownMode) != 0) {
    return false;
  }
  editing.editingMode = editing.ownMode;
  editing.editingMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  editing.editingMode.c_cc[VMIN] = 1;
  editing.editingMode.c_cc[VTIME] = 0;
  editing.modeSet = 1;
  // TCSANOW: what the user typed already stays in the input queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &editing.editingMode) != 0) {
    editing.modeSet = 0;
    return false;
  }
  EditingChars chars;
  chars.erase = editingChar(editing.ownMode, VERASE);
  chars.kill = editingChar(editing.ownMode, VKILL);
  chars.wordErase = editingChar(editing.ownMode, VWERASE);
  chars.endOfFile = editingChar(editing.ownMode, VEOF);
  chars.literalNext = editingChar(editing.ownMode, VLNEXT);
  openInput(chars);
  editing.on = true;
  return true;
}

bool editingAnswers() {
  return editing.on;
}

bool answerTypedAhead() {
  if (editing.handedOutTaken < editing.handedOut.size()) {
    return true;
  }
  for (std::size_t i = 0; i < eventsWaiting(); ++i) {
    const InputKind kind = waitingEvent(i).kind;
    if (kind == InputKind::enter || kind == InputKind::endOfFile) {
      return true;
    }
  }
  return false;
}

long readEditedLine(char* data, long size) {
  if (editing.handedOutTaken < editing.handedOut.size()) {
    return handOut(data, size);
  }
  if (editing.endOfInput) {
    if (inputError() != 0) {
      errno = inputError();
      return -1;
    }
    return 0;
  }
  if (takeResized()) {
    // Resized while the question was written: it took the new width.
    editing.knownWidth = 0;
  }
  LineEditor& editor = editing.editor;
  LineView& view = editing.view;
  if (rowText().size() > kLongestRow) {
    rowKeep(rowTail(rowText(), windowWidth(), kLongestRow / 2));
  }
  view = viewAfterQuestion(rowText(), windowWidth());
  std::string out;
  InputEvent event;
  for (;;) {
    if (takeContinued()) {
      // Continued after a stop: the shell wrote meanwhile.
      takeResized();
      editing.knownWidth = 0;
      editing.awaitingPlace = false;
      out += redrawAll(view, 0, windowWidth(), editor.answer, editor.cursor);
    } else if (takeResized()) {
      editing.knownWidth = 0;
      if (windowWidth() != view.width) {
        // Whether the terminal wrapped the rows anew shows in where it
        // puts the cursor.
        writeAllOut(out);
        out.clear();
        writeAllOut(kAskPlace);
        editing.awaitingPlace = true;
        ++editing.placesOutstanding;
        clock_gettime(CLOCK_MONOTONIC, &editing.placeAskedAt);
      }
    }
    while (takeEvent(event)) {
      if (event.kind == InputKind::cursorReport) {
        if (editing.placesOutstanding > 0) {
          --editing.placesOutstanding;
        }
        if (editing.awaitingPlace) {
          out += redrawResized(event.column - 1);
        }
        continue;
      }
      const Reply reply = takeReply(event);
      if (reply == Reply::lateReplies) {
        coloursAfterSetting(lateReplies());
      }
      if (reply != Reply::none) {
        continue;
      }
      const EditOutcome outcome = applyKey(editor, event);
      if (outcome == EditOutcome::editing) {
        continue;
      }
      if (editing.awaitingPlace) {
        out += redrawResized(-1);
      }
      out += drawAnswer(view, editor.answer, editor.cursor);
      if (outcome == EditOutcome::endOfInput) {
        writeOut(out, false);
        editing.endOfInput = true;
        return 0;
      }
      std::string answer = editor.answer;
      if (outcome == EditOutcome::part) {
        // Handed on without a line end, as the terminal's end-of-file
        // does: it stays on the screen in front of what is typed next.
        for (const DrawnCharacter& character : view.drawn) {
          rowAppend(character.wrapped ? " " + character.shown : character.shown);
        }
        startNewAnswer(editor, false);
      } else {
        out += moveToEnd(view);
        if (rowsFilled()) {
          out += rowFill(view.drawnEnd.column, view.width);
        }
        out += '\n';
        if (rowsPainted()) {
          out += kPaintRow;
        }
        if (rowsFilled()) {
          out += rowStartFill(view.width);
        }
        rowEnded();
        startNewAnswer(editor, true);
        answer += '\n';
      }
      editing.endMoveSize = 0;
      // Held, with the question that follows, while answers are typed
      // ahead: written before the next wait.
      writeOut(out, true);
      return handOutAnswer(std::move(answer), data, size);
    }
    // Keys typed ahead are taken before anything is drawn: a pasted
    // answer is drawn once, whole.
    if (!inputEnded() && readInput(0) == Waited::input) {
      continue;
    }
    int timeout = -1;
    if (editing.awaitingPlace) {
      const long left = kPlaceMilliseconds - millisecondsSince(editing.placeAskedAt);
      if (left <= 0) {
        out += redrawResized(-1);
      } else {
        timeout = static_cast<int>(left);
      }
    }
    if (!editing.awaitingPlace) {
      const ScreenPlace endBefore = view.drawnEnd;
      out += drawAnswer(view, editor.answer, editor.cursor);
      out += paintErased(view, endBefore);
      rememberEndMove();
    }
    // What is held goes out too: the program is about to wait.
    writeOut(out, false);
    out.clear();
    if (inputEnded()) {
      // The terminal is gone: what was typed is handed on as it is.
      editing.endOfInput = true;
      if (!editor.answer.empty()) {
        std::string answer = editor.answer;
        startNewAnswer(editor, false);
        return handOutAnswer(std::move(answer), data, size);
      }
      return readEditedLine(data, size);
    }
    if (inputAwaitsEscapeEnd()) {
      // Measured from the last read, however often the wait is woken.
      const long left = kEscapeMilliseconds - millisecondsSinceRead();
      if (left <= 0) {
        decodeInputEscapeAlone();
        continue;
      }
      if (timeout < 0 || timeout > left) {
        timeout = static_cast<int>(left);
      }
    }
    readInput(timeout);
  }
}

void finishEditing() {
  if (!editing.on) {
    return;
  }
  awaitLateReplies(editing.placesOutstanding, editing.placeAskedAt);
  editing.modeSet = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &editing.ownMode);
  editing.on = false;
}

void restoreTerminalMode() {
  if (editing.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &editing.ownMode);
  }
}

void resumeTerminalMode() {
  if (editing.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &editing.editingMode);
  }
}

void moveToAnswerEnd() {
  if (editing.modeSet) {
    writeAllOut(std::string_view(editing.endMove, static_cast<std::size_t>(editing.endMoveSize)));
  }
}

void noteContinued() {
  if (editing.modeSet) {
    noteContinuedInput();
  }
}
