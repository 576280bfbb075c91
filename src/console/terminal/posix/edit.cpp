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
#include "console/terminal/posix/handler_state.h"
#include "console/terminal/posix/input.h"
#include "console/terminal/posix/presenter.h"

namespace {

// The most output gathered while keys typed ahead are taken, before it is
// written.
constexpr std::size_t kMostGathered = 1 << 16;
// A lone ESC is the Esc key when nothing follows it within this time.
constexpr int kEscapeMilliseconds = 100;
// After a resize, how long the redraw waits for the cursor's place.
constexpr long kPlaceMilliseconds = 200;

// The cursor's place asked, whose report the loop waits for: after a
// resize, to redraw; for F7's list, to open it.
enum Wait { kResizePlace, kListPlace, kWaits };

struct Deadline {
  bool armed = false;
  timespec since = {};
};

struct Editing {
  bool on = false;
  LineEditor editor;
  LineView view;
  // The window's width, asked again after each resize; 0 until asked.
  int knownWidth = 0;
  bool endOfInput = false;
  // A line, or part of one, not yet all taken by the reader.
  std::string handedOut;
  std::size_t handedOutTaken = 0;
  // What the loop waits for besides input, each until its deadline.
  Deadline deadlines[kWaits];
  // F7's list, where it is open (where: shared.listOnScreen): the rows it
  // takes.
  int listTop = 0;  // its first row, in the view's rows
  int listRows = 0;
  // Laid out as it opens, each answer measured once.
  ListBox list;
};
Editing editing;
// What the signal handlers read of it.
HandlerState::Edit& shared = handlerState.edit;

void arm(Wait wait) {
  editing.deadlines[wait].armed = true;
  clock_gettime(CLOCK_MONOTONIC, &editing.deadlines[wait].since);
}

void disarm(Wait wait) {
  editing.deadlines[wait].armed = false;
}

bool armed(Wait wait) {
  return editing.deadlines[wait].armed;
}

long millisecondsLeft(Wait wait) {
  return kPlaceMilliseconds - millisecondsSince(editing.deadlines[wait].since);
}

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
  shared.endMoveSize = 0;
  const std::string move = endMove(editing.view);
  if (move.size() <= sizeof shared.endMove) {
    std::memcpy(shared.endMove, move.data(), move.size());
    shared.endMoveSize = static_cast<sig_atomic_t>(move.size());
  }
}

// What the answer's row shows, drawn where the view shows what it holds.
std::string drawLine() {
  std::size_t cursor = 0;
  Answer& shown = lineShown(editing.editor, cursor);
  return drawAnswer(editing.view, shown, cursor);
}

// Redrawn from the question's first row, `rowsUp` rows up: the rows from
// there down painted as a mode shown paints them, where the erase does not.
std::string redrawLine(int rowsUp) {
  std::size_t cursor = 0;
  Answer& shown = lineShown(editing.editor, cursor);
  std::string fill = fillErasedRows();
  if (!fill.empty()) {
    fill = std::string(kSaveCursor) + fill + std::string(kRestoreCursor);
  }
  return redrawAll(editing.view, rowsUp, windowWidth(), shown, cursor, fill);
}

// The question and the answer drawn again in a window now `width` wide.
std::string redrawResized(int reportedColumn) {
  disarm(kResizePlace);
  return redrawLine(rowsUpAfterResize(editing.view, windowWidth(), reportedColumn));
}

// The cursor's shape as overwriting asks.
std::string cursorShape() {
  const sig_atomic_t block = editing.editor.overwrite ? 1 : 0;
  if (block == shared.blockCursor) {
    return std::string();
  }
  shared.blockCursor = block;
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

// F7's list is on the screen.
bool listShown() {
  return shared.listOnScreen != kNoList;
}

// F7's list drawn at its rows, the cursor put back where it was.
std::string drawList() {
  chooseInListBox(editing.list, editing.editor.listSelected);
  return drawListBox(editing.list, editing.listTop, cursorRow(editing.view), editing.listRows);
}

// The list is opened below the answer, on `rows` rows: a cursor at the end
// of a full row goes first to the start of the next, where the view has it.
// With `makeRoom`, where there is no alternate screen to open the list on
// above the answer, line feeds from its last row scroll the rows above up
// as far as needed, and the cursor goes back to its place. Where rows are
// filled, the list's rows are.
std::string roomBelow(int rows, bool makeRoom) {
  LineView& view = editing.view;
  std::string out;
  if (view.cursor.column >= view.width) {
    out += "\r\n";
    view.cursor = {view.cursor.row + 1, 0};
  }
  const int down = lastRow(view) - view.cursor.row;
  if (makeRoom) {
    out += cursorMove(down, 'B');
    out.append(static_cast<std::size_t>(rows), '\n');
    out += cursorMove(rows + down, 'A');
    out += '\r';
    out += cursorMove(view.cursor.column, 'C');
  }
  const std::string fill = fillErasedRows();
  if (!fill.empty()) {
    out += kSaveCursor;
    out += cursorMove(down + 1, 'B');
    out += fill;
    out += kRestoreCursor;
  }
  return out;
}

// Opens F7's list where there is room for it, the cursor being on the
// window's row `row` (from 1; 0: not known).
std::string openList(int row) {
  disarm(kListPlace);
  const LineEditor& editor = editing.editor;
  if (editor.mode != EditMode::list) {
    return std::string();
  }
  LineView& view = editing.view;
  const bool above = presenterHasAlternateScreen();
  const ListPlace place = placeListBox(editor.history.size(), queryWindowHeight(), row,
                                       cursorRow(view), lastRow(view), above);
  shared.listOnScreen = place.above ? kListAbove : kListBelow;
  editing.listTop = place.top;
  editing.listRows = place.rows;
  std::vector<std::string> lines;
  lines.reserve(editor.history.size());
  for (std::size_t i = 0; i < editor.history.size(); ++i) {
    lines.push_back(listLine(editor, i));
  }
  editing.list = layOutListBox(std::move(lines), editor.listSelected, 0, place.rows, windowWidth());
  if (!place.above) {
    return roomBelow(place.rows, !above) + drawList();
  }
  // Above: on the alternate screen, painted as the main one is, the
  // question and the answer at the same rows, the list over the rows above
  // them.
  std::string out(kAlternateScreen);
  out += paintAlternateScreen();
  out += cursorTo(place.questionRow, 1);
  view.cursor = {0, 0};
  out += redrawLine(0);
  return out + drawList();
}

// Closes F7's list: the rows it took are as they were.
std::string closeList() {
  const bool above = shared.listOnScreen == kListAbove;
  shared.listOnScreen = kNoList;
  if (above) {
    return std::string(kMainScreen);
  }
  std::string out(kSaveCursor);
  out += cursorMove(lastRow(editing.view) + 1 - cursorRow(editing.view), 'B');
  out += '\r';
  out += kEraseBelow;
  out += fillErasedRows();
  out += kRestoreCursor;
  return out;
}

// F7's list as the editor has it now.
std::string showList() {
  const LineEditor& editor = editing.editor;
  if (editor.mode == EditMode::list && !listShown() && !armed(kListPlace)) {
    // Asked after what is drawn: the reply tells where the answer is.
    arm(kListPlace);
    placeAsked();
    return std::string(kAskCursorPlace);
  }
  if (editor.mode != EditMode::list) {
    disarm(kListPlace);
    return listShown() ? closeList() : std::string();
  }
  // Drawn again only where the choice moved: the box holds the last drawn.
  const bool moved = editing.list.chosen != editor.listSelected;
  return listShown() && moved ? drawList() : std::string();
}

// The loop's handlers, one for each thing it waits for.

bool handingOut() {
  return editing.handedOutTaken < editing.handedOut.size();
}

// After the end of input: 0 for every read, or the input's error.
long endOfInput() {
  if (inputError() != 0) {
    errno = inputError();
    return -1;
  }
  return 0;
}

// The question is written: the answer starts after it.
void beginAnswer() {
  if (takeResized()) {
    // Resized while the question was written: it took the new width.
    editing.knownWidth = 0;
  }
  if (rowText().size() > kLongestRow) {
    rowKeep(rowTail(rowText(), windowWidth(), kLongestRow / 2));
  }
  restartView(editing.view, rowText(), windowWidth());
}

// Continued after a stop: the shell wrote meanwhile. F7's list, taken off
// the screen at the stop, opens again.
void onContinued(std::string& out) {
  shared.listOnScreen = kNoList;
  takeResized();
  editing.knownWidth = 0;
  disarm(kResizePlace);
  out += redrawLine(0);
}

void onResized(std::string& out) {
  editing.knownWidth = 0;
  if (listShown()) {
    // F7's list opens again in the new window.
    out += closeList();
  }
  if (windowWidth() == editing.view.width) {
    // Drawn again all the same: resizes that came as one may have made the
    // window narrower meanwhile, which cut the rows it shows, and a window
    // grown taller has new rows to paint.
    out += redrawResized(-1);
    return;
  }
  // Whether the terminal wrapped the rows anew shows in where it puts the
  // cursor.
  writeAllOut(out);
  out.clear();
  writeAllOut(kAskCursorPlace);
  placeAsked();
  arm(kResizePlace);
}

// The signal handlers' notes: a continue, or else a resize.
void takeNotes(std::string& out) {
  if (takeContinued()) {
    onContinued(out);
  } else if (takeResized()) {
    onResized(out);
  }
}

void onPlaceReported(const InputEvent& report, std::string& out) {
  placeReported();
  if (armed(kResizePlace)) {
    out += redrawResized(report.column - 1);
  } else if (armed(kListPlace)) {
    out += openList(report.row);
  }
}

// A reply to a question asked at start: true when `event` was one.
bool onReply(const InputEvent& event) {
  const Reply reply = takeReply(event);
  if (reply == Reply::lateReplies) {
    coloursAfterSetting(lateReplies());
  }
  return reply != Reply::none;
}

// One key or reply; true when the key finished the answer, as `outcome`.
bool onInput(const InputEvent& event, std::string& out, EditOutcome& outcome) {
  if (event.kind == InputKind::cursorReport) {
    onPlaceReported(event, out);
    return false;
  }
  if (onReply(event)) {
    return false;
  }
  keyCame();
  LineEditor& editor = editing.editor;
  if (event.kind == InputKind::clearScreen && editor.mode != EditMode::list) {
    // The question and the answer at the top of a clear screen.
    out += kCursorHome;
    out += redrawLine(0);
    return false;
  }
  outcome = applyKey(editor, event);
  if (editor.bell) {
    editor.bell = false;
    out += '\a';
  }
  return outcome != EditOutcome::editing;
}

// Text typed at the answer's end, the keys queued after `event`, joined
// into it while they fit: one edit gives the answer that the keys one at a
// time would give, each going to the end. Pasted answers are edited once
// each.
void joinTypedText(InputEvent& event) {
  const LineEditor& editor = editing.editor;
  if (event.kind != InputKind::text || editor.mode != EditMode::editing ||
      editor.cursor != editor.answer.size()) {
    return;
  }
  InputEvent next;
  while (eventsWaiting() > 0 && waitingEvent(0).kind == InputKind::text &&
         editor.answer.size() + event.text.size() + waitingEvent(0).text.size() <= kLongestAnswer &&
         takeEvent(next)) {
    event.text += next.text;
  }
}

// Takes what is queued until a key finishes the answer: true then.
bool takeQueued(std::string& out, EditOutcome& outcome) {
  InputEvent event;
  while (takeEvent(event)) {
    joinTypedText(event);
    if (onInput(event, out, outcome)) {
      return true;
    }
  }
  return false;
}

int earlier(int timeout, long left) {
  return timeout < 0 || left < timeout ? static_cast<int>(left) : timeout;
}

// A cursor's place not reported in time: the redraw goes on without it,
// and the list opens where it fits without it.
void onDeadline(Wait wait, std::string& out) {
  out += wait == kResizePlace ? redrawResized(-1) : openList(0);
}

// The deadlines passed are handled; the time to the next, or -1.
int passDeadlines(std::string& out) {
  int timeout = -1;
  for (Wait wait : {kResizePlace, kListPlace}) {
    if (!armed(wait)) {
      continue;
    }
    const long left = millisecondsLeft(wait);
    if (left <= 0) {
      onDeadline(wait, out);
    } else {
      timeout = earlier(timeout, left);
    }
  }
  return timeout;
}

// Before a wait: the screen brought up to what the editor holds, unless a
// redraw waits for the cursor's place.
void drawChanges(std::string& out) {
  if (armed(kResizePlace)) {
    return;
  }
  if (listShown() && editing.editor.mode != EditMode::list) {
    out += closeList();
  }
  const ScreenPlace endBefore = editing.view.drawnEnd;
  out += drawLine();
  out += paintErased(editing.view, endBefore);
  out += showList();
  out += cursorShape();
  rememberEndMove();
}

// A key finished the answer: it is drawn whole, then handed to the reader,
// with its line feed after Enter.
long finishAnswer(EditOutcome outcome, std::string& out, char* data, long size) {
  LineEditor& editor = editing.editor;
  LineView& view = editing.view;
  out += showList();
  if (armed(kResizePlace)) {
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
    // Handed on without a line end, as the terminal's end-of-file does: it
    // stays on the screen in front of what is typed next.
    rowAppend(answerAsDrawn(view));
    startNewAnswer(editor, false);
  } else {
    out += moveToEnd(view);
    out += paintedLineEnd(view.drawnEnd.column, view.width);
    startNewAnswer(editor, true);
    answer += '\n';
  }
  out += cursorShape();
  shared.endMoveSize = 0;
  // Held, with the question that follows, while answers are typed ahead:
  // written before the next wait.
  writeOut(out, true);
  return handOutAnswer(std::move(answer), data, size);
}

// The terminal is gone: what was typed is handed on as it is.
long handOnAtEnd(char* data, long size) {
  editing.endOfInput = true;
  LineEditor& editor = editing.editor;
  if (editor.answer.empty()) {
    return endOfInput();
  }
  std::string answer = editor.answer;
  startNewAnswer(editor, false);
  return handOutAnswer(std::move(answer), data, size);
}

}  // namespace

bool startEditing() {
  if (tcgetattr(STDIN_FILENO, &shared.ownMode) != 0) {
    return false;
  }
  shared.editingMode = shared.ownMode;
  shared.editingMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  shared.editingMode.c_cc[VMIN] = 1;
  shared.editingMode.c_cc[VTIME] = 0;
  shared.modeSet = 1;
  // TCSANOW: what the user typed already stays in the input queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &shared.editingMode) != 0) {
    shared.modeSet = 0;
    return false;
  }
  EditingChars chars;
  chars.erase = editingChar(shared.ownMode, VERASE);
  chars.kill = editingChar(shared.ownMode, VKILL);
  chars.wordErase = editingChar(shared.ownMode, VWERASE);
  chars.endOfFile = editingChar(shared.ownMode, VEOF);
  chars.literalNext = editingChar(shared.ownMode, VLNEXT);
  openInput(chars);
  editing.on = true;
  return true;
}

bool editingAnswers() {
  return editing.on;
}

bool answerTypedAhead() {
  if (handingOut()) {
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
  if (handingOut()) {
    return handOut(data, size);
  }
  if (editing.endOfInput) {
    return endOfInput();
  }
  beginAnswer();
  std::string out;
  for (;;) {
    takeNotes(out);
    EditOutcome outcome = EditOutcome::editing;
    if (takeQueued(out, outcome)) {
      return finishAnswer(outcome, out, data, size);
    }
    // Keys typed ahead are taken before anything is drawn: a pasted
    // answer is drawn once, whole, unless what it rings and writes grows
    // past a bound, so that a line's cost stays that of its answer.
    if (out.size() < kMostGathered && !inputEnded() && readInput(0) == Waited::input) {
      continue;
    }
    int timeout = passDeadlines(out);
    drawChanges(out);
    // What is held goes out too: the program is about to wait.
    writeOut(out, false);
    out.clear();
    if (inputEnded()) {
      return handOnAtEnd(data, size);
    }
    if (inputAwaitsEscapeEnd()) {
      // Measured from the last read, however often the wait is woken.
      const long left = kEscapeMilliseconds - millisecondsSinceRead();
      if (left <= 0) {
        decodeInputEscapeAlone();
        continue;
      }
      timeout = earlier(timeout, left);
    }
    keysAwaited();
    readInput(timeout);
  }
}

void finishEditing() {
  if (!editing.on) {
    return;
  }
  awaitLateReplies();
  shared.modeSet = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &shared.ownMode);
  editing.on = false;
}

void restoreTerminalMode() {
  if (shared.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &shared.ownMode);
    // The cursor is at the answer's end: below it, only the list. The
    // main screen has it where it was when the list opened.
    if (shared.listOnScreen == kListBelow) {
      writeAllOut(kEraseBelow);
    } else if (shared.listOnScreen == kListAbove) {
      writeAllOut(kMainScreen);
      moveToAnswerEnd();
    }
    if (shared.blockCursor) {
      writeAllOut(kOwnCursor);
    }
  }
}

void resumeTerminalMode() {
  if (shared.modeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &shared.editingMode);
    if (shared.blockCursor) {
      writeAllOut(kBlockCursor);
    }
  }
}

void moveToAnswerEnd() {
  if (shared.modeSet) {
    writeAllOut(std::string_view(shared.endMove, static_cast<std::size_t>(shared.endMoveSize)));
  }
}

void noteContinued() {
  if (shared.modeSet) {
    noteContinuedInput();
  }
}
