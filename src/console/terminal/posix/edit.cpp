// SPDX-License-Identifier: MIT
// The terminal's canonical mode would leave the line to the terminal
// driver, which knows no replies: they would be echoed and typed into
// answers. Here every byte the terminal sends goes through one decoder,
// which drops the replies wherever they come, and the program echoes each
// answer itself, after its own question, while it is typed.
#include "console/terminal/posix/edit.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/core/escapes.h"
#include "console/terminal/core/line_editor.h"
#include "console/terminal/core/line_view.h"
#include "console/terminal/core/list_box.h"
#include "console/terminal/core/written_row.h"
#include "console/terminal/posix/asking.h"
#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/input.h"
#include "console/terminal/posix/presenter.h"

namespace {

// A lone ESC is the Esc key when nothing follows it within this time.
constexpr int kEscapeMilliseconds = 100;
// After a resize, how long the redraw waits for the cursor's place.
constexpr long kPlaceMilliseconds = 200;
constexpr sig_atomic_t kNoList = 0;
constexpr sig_atomic_t kListBelow = 1;
constexpr sig_atomic_t kListAbove = 2;

struct Editing {
  bool on = false;
  LineEditor editor;
  LineView view;
  // The window's width, asked again after each resize; 0 until asked.
  int knownWidth = 0;
  // A resize asked the terminal where the cursor is; the redraw waits.
  bool awaitingPlace = false;
  timespec placeAskedAt = {};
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
  // The block cursor is shown.
  volatile sig_atomic_t blockCursor = 0;
  // F7's list: waiting for the cursor's place to open it; open, below the
  // answer or on the alternate screen above it, with the rows it takes.
  bool awaitingListPlace = false;
  timespec listAskedAt = {};
  bool listShown = false;
  bool listAbove = false;
  // Read by the signal handlers: the list's rows below the answer are
  // erased, the alternate screen left, at an ending or a stop.
  volatile sig_atomic_t listOnScreen = kNoList;
  int listTop = 0;  // its first row, in the view's rows
  int listRows = 0;
  std::size_t listFirst = 0;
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

// What the answer's row shows, drawn where the view shows what it holds.
std::string drawLine() {
  std::size_t cursor = 0;
  const std::string shown = lineShown(editing.editor, cursor);
  return drawAnswer(editing.view, shown, cursor);
}

std::string redrawLine(int rowsUp) {
  std::size_t cursor = 0;
  const std::string shown = lineShown(editing.editor, cursor);
  return redrawAll(editing.view, rowsUp, windowWidth(), shown, cursor);
}

// The question and the answer drawn again in a window now `width` wide.
std::string redrawResized(int reportedColumn) {
  editing.awaitingPlace = false;
  return redrawLine(rowsUpAfterResize(editing.view, windowWidth(), reportedColumn));
}

// The cursor's shape as overwriting asks.
std::string cursorShape() {
  const sig_atomic_t block = editing.editor.overwrite ? 1 : 0;
  if (block == editing.blockCursor) {
    return std::string();
  }
  editing.blockCursor = block;
  return std::string(block ? kBlockCursor : kOwnCursor);
}

// The row a place is on, in the view's rows: the end of a full row is the
// start of the next.
int rowOf(const ScreenPlace& place, const LineView& view) {
  return place.column >= view.width ? place.row + 1 : place.row;
}

// The last row of the question and the answer, and the cursor's row.
int lastRow(const LineView& view) {
  return rowOf(view.drawnEnd, view);
}

int cursorRow(const LineView& view) {
  return rowOf(view.cursor, view);
}

// F7's list drawn at its rows, the cursor put back where it was.
std::string drawList() {
  LineEditor& editor = editing.editor;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < editor.history.size(); ++i) {
    lines.push_back(listLine(editor, i));
  }
  const ListBox box = layOutListBox(std::move(lines), editor.listSelected, editing.listFirst,
                                    editing.listRows, windowWidth());
  editing.listFirst = box.first;
  std::string out(kSaveCursor);
  const int from = cursorRow(editing.view);
  out += editing.listTop > from ? cursorMove(editing.listTop - from, 'B')
                                : cursorMove(from - editing.listTop, 'A');
  out += '\r';
  bool firstRow = true;
  for (const std::string& row : listBoxRows(box)) {
    if (!firstRow) {
      out += kCursorDown;
      out += '\r';
    }
    firstRow = false;
    out += row;
  }
  // Rows of a longer list drawn before.
  for (int i = static_cast<int>(box.shown) + 2; i < editing.listRows; ++i) {
    out += kCursorDown;
    out += '\r';
    out += kEraseRight;
  }
  out += kRestoreCursor;
  return out;
}

// Opens F7's list where there is room for it, the cursor being on the
// window's row `row` (from 1; 0: not known).
std::string openList(int row) {
  editing.awaitingListPlace = false;
  LineEditor& editor = editing.editor;
  if (!editor.listOpen) {
    return std::string();
  }
  LineView& view = editing.view;
  const int height = queryWindowHeight();
  const int rows = height > 0 ? height : 24;
  const int wanted = static_cast<int>(editor.history.size()) + 2;
  const int cursor = cursorRow(view);
  // Rows free below the answer, and above the question.
  const int below = row > 0 ? rows - row - (lastRow(view) - cursor) : 0;
  const int above = row > 0 ? row - 1 - cursor : rows - 1 - lastRow(view);
  editing.listShown = true;
  editing.listFirst = 0;
  if (below >= std::min(wanted, 3) && (below >= wanted || below >= above)) {
    editing.listAbove = false;
    editing.listOnScreen = kListBelow;
    editing.listTop = lastRow(view) + 1;
    editing.listRows = std::min(wanted, below);
    return drawList();
  }
  // Above: on the alternate screen, the question and the answer at the
  // same rows, the list over the rows above them.
  editing.listAbove = true;
  editing.listOnScreen = kListAbove;
  editing.listRows = std::max(std::min(wanted, above), 3);
  editing.listTop = -editing.listRows;
  const int questionRow = std::max(row > 0 ? row - cursor : rows - lastRow(view), 1);
  std::string out(kAlternateScreen);
  out += cursorTo(questionRow, 1);
  view.cursor = {0, 0};
  out += redrawLine(0);
  return out + drawList();
}

// Closes F7's list: the rows it took are as they were.
std::string closeList() {
  editing.listShown = false;
  editing.listOnScreen = kNoList;
  if (editing.listAbove) {
    return std::string(kMainScreen);
  }
  std::string out(kSaveCursor);
  out += cursorMove(lastRow(editing.view) + 1 - cursorRow(editing.view), 'B');
  out += '\r';
  out += kEraseBelow;
  out += kRestoreCursor;
  return out;
}

// F7's list as the editor has it now.
std::string showList() {
  const LineEditor& editor = editing.editor;
  if (editor.listOpen && !editing.listShown && !editing.awaitingListPlace) {
    // Asked after what is drawn: the reply tells where the answer is.
    editing.awaitingListPlace = true;
    clock_gettime(CLOCK_MONOTONIC, &editing.listAskedAt);
    placeAsked();
    return std::string(kAskCursorPlace);
  }
  if (!editor.listOpen) {
    editing.awaitingListPlace = false;
    return editing.listShown ? closeList() : std::string();
  }
  return editing.listShown ? drawList() : std::string();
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
      // Continued after a stop: the shell wrote meanwhile. F7's list,
      // taken off the screen at the stop, opens again.
      editing.listShown = false;
      editing.listOnScreen = kNoList;
      takeResized();
      editing.knownWidth = 0;
      editing.awaitingPlace = false;
      out += redrawLine(0);
    } else if (takeResized()) {
      editing.knownWidth = 0;
      if (editing.listShown) {
        // F7's list opens again in the new window.
        out += closeList();
      }
      if (windowWidth() != view.width) {
        // Whether the terminal wrapped the rows anew shows in where it
        // puts the cursor.
        writeAllOut(out);
        out.clear();
        writeAllOut(kAskCursorPlace);
        placeAsked();
        editing.awaitingPlace = true;
        clock_gettime(CLOCK_MONOTONIC, &editing.placeAskedAt);
      }
    }
    while (takeEvent(event)) {
      if (event.kind == InputKind::cursorReport) {
        placeReported();
        if (editing.awaitingPlace) {
          out += redrawResized(event.column - 1);
        } else if (editing.awaitingListPlace) {
          out += openList(event.row);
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
      if (event.kind == InputKind::clearScreen && !editor.listOpen) {
        // The question and the answer at the top of a clear screen.
        out += kCursorHome;
        out += redrawLine(0);
        continue;
      }
      const EditOutcome outcome = applyKey(editor, event);
      if (editor.bell) {
        editor.bell = false;
        out += '\a';
      }
      if (outcome == EditOutcome::editing) {
        continue;
      }
      out += showList();
      if (editing.awaitingPlace) {
        out += redrawResized(-1);
      }
      out += drawLine();
      if (outcome == EditOutcome::endOfInput) {
        startNewAnswer(editor, false);
        out += cursorShape();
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
      out += cursorShape();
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
    if (editing.awaitingListPlace) {
      const long left = kPlaceMilliseconds - millisecondsSince(editing.listAskedAt);
      if (left <= 0) {
        out += openList(0);
      } else if (timeout < 0 || left < timeout) {
        timeout = static_cast<int>(left);
      }
    }
    if (!editing.awaitingPlace) {
      if (editing.listShown && !editor.listOpen) {
        out += closeList();
      }
      const ScreenPlace endBefore = view.drawnEnd;
      out += drawLine();
      out += paintErased(view, endBefore);
      out += showList();
      out += cursorShape();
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
  awaitLateReplies();
  editing.modeSet = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &editing.ownMode);
  editing.on = false;
}

void restoreTerminalMode() {
  if (editing.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &editing.ownMode);
    // The cursor is at the answer's end: below it, only the list. The
    // main screen has it where it was when the list opened.
    if (editing.listOnScreen == kListBelow) {
      writeAllOut(kEraseBelow);
    } else if (editing.listOnScreen == kListAbove) {
      writeAllOut(kMainScreen);
      moveToAnswerEnd();
    }
    if (editing.blockCursor) {
      writeAllOut(kOwnCursor);
    }
  }
}

void resumeTerminalMode() {
  if (editing.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &editing.editingMode);
    if (editing.blockCursor) {
      writeAllOut(kBlockCursor);
    }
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
