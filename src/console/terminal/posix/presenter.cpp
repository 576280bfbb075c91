// SPDX-License-Identifier: MIT
// How a mode is shown is chosen once, at start:
// - whole window: the terminal reported its default colours before the
//   first question, and reported the normal mode's colours after they were
//   set, so the mode's colours become the window's default colours
//   (OSC 10/11), and its text colour the cursor's (OSC 12): every cell, old
//   and new, takes them, as the Windows console does. A terminal that
//   reports its colours but ignores new ones gets cell colours. tmux takes
//   a pane's colours even where it has none to report: it is always asked
//   again after a setting;
// - cell colours: SGR colours for the text that follows, in the modes' own
//   shades where the terminal takes 24-bit colours (COLORTERM), the nearest
//   of 256 where TERM names 256 colours, inside tmux, or inside GNU screen
//   where COLORTERM names 24-bit colours, else the nearest of 16; every row
//   written in a mode, and the screen below it, is painted in its
//   background to the window's edge, as rows scrolled in are, and a row
//   that shows nothing yet when a mode begins on it (a rejection's bell
//   and tab) from its first column: the window looks as a whole window in
//   the mode would, but for rows that hold text written before. So are the
//   rows from the answer's down after each redraw, and the alternate screen
//   that F7's list opens on;
// - nothing, when TERM names no terminal or standard output is not one;
//   NO_COLOR leaves the title alone.
// The title is set where the terminal does not answer the title question
// with an empty title: a terminal that hides its title cannot have it back.
#include "console/terminal/posix/presenter.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "console/terminal/core/characters.h"
#include "console/terminal/core/escapes.h"
#include "console/terminal/core/line_view.h"
#include "console/terminal/core/written_row.h"
#include "console/terminal/posix/descriptors.h"
#include "console/terminal/posix/handler_state.h"

namespace {

// Each mode's window colours, with the cursor's where the terminal reported
// its own, so that it can be given back.
constexpr std::string_view kWindowNormal =
    "\x1b]10;rgb:00/37/da\a\x1b]11;rgb:f9/f1/a5\a\x1b]12;rgb:00/37/da\a";
constexpr std::string_view kWindowAlert =
    "\x1b]10;rgb:c5/0f/1f\a\x1b]11;rgb:61/d6/d6\a\x1b]12;rgb:c5/0f/1f\a";
constexpr std::size_t kWithoutCursor = 36;
// The normal mode's window colours without the cursor's, whose own colour
// is asked after them.
constexpr std::string_view kWindowTrial = kWindowNormal.substr(0, kWithoutCursor);
constexpr unsigned kNormalText[] = {0x00, 0x37, 0xda};
constexpr unsigned kNormalBackground[] = {0xf9, 0xf1, 0xa5};

constexpr CellShades kCells16 = {"\x1b[0;34;103m", "\x1b[0;31;106m"};
constexpr CellShades kCells256 = {"\x1b[0;38;5;26;48;5;229m", "\x1b[0;38;5;160;48;5;80m"};
constexpr CellShades kCellsDirect = {"\x1b[0;38;2;0;55;218;48;2;249;241;165m",
                                     "\x1b[0;38;2;197;15;31;48;2;97;214;214m"};
// A mode shown in the cells paints the screen below the cursor in its
// background; at the end the terminal's own colours take that back.
constexpr std::string_view kPaintBelow = kEraseBelow;
constexpr std::string_view kCellRestore = "\x1b[0m\x1b[J";

// Saves the terminal's title on its stack, then sets ours; and takes it back.
// GNU screen has no title stack: it keeps the title as the window's
// hardstatus, which was empty before.
constexpr std::string_view kTitleSequence = "\x1b[22;0t\x1b]2;Velmora - by QUORVANE\a";
// A terminal without a title stack that reports its title gets it back as
// it reported it, after the stack's pop.
constexpr std::string_view kTitleRestore = "\x1b[23;0t";
constexpr std::string_view kScreenTitleRestore = "\x1b[23;0t\x1b]2;\a";

using Kind = ModeKind;

struct Presenter {
  bool titleAllowed = false;
  // Inside GNU screen, whose erasing paints no background by default.
  bool screenRows = false;
  // Rows are painted by writing spaces: inside GNU screen, and in
  // rxvt-unicode, which keeps only the cells written on a row when the
  // window is resized, so that the cells an erase painted lose their paint
  // (a window that grows back shows them in its own colours), while the
  // spaces written come back with the row.
  bool fillRows = false;
  // The terminal is standard input too: what is written may be held until
  // the program waits, and the terminal can be asked where its cursor is,
  // until it once leaves the question unanswered.
  bool editing = false;
  bool rowsAsked = false;
  // The colours the window reported at start.
  TerminalColours ownColours;
};
Presenter presenter;
// What the signal handlers read: the window's own colours and title among
// them, built ahead so that a handler can write them.
HandlerState::Presenter& shown = handlerState.presenter;

bool rowsPainted() {
  return shown.kind == Kind::cells && shown.modeShown != kNoMode;
}

bool rowsFilled() {
  return presenter.fillRows && rowsPainted();
}

void keepTitle(const std::string& title) {
  if (title.empty()) {
    return;
  }
  const std::string text = std::string(kTitleRestore) + operatingSystemCommand("2;" + title);
  if (text.size() <= sizeof shown.reportedTitleRestore) {
    std::memcpy(shown.reportedTitleRestore, text.data(), text.size());
    shown.titleRestore = std::string_view(shown.reportedTitleRestore, text.size());
  }
}

std::string_view modeSequence(sig_atomic_t mode) {
  const bool alert = mode == kAlertMode;
  if (shown.kind == Kind::wholeWindow) {
    const std::string_view colours = alert ? kWindowAlert : kWindowNormal;
    return shown.cursorColoured ? colours : colours.substr(0, kWithoutCursor);
  }
  return alert ? shown.cellShades.alert : shown.cellShades.normal;
}

std::string_view colourRestore() {
  if (shown.kind == Kind::wholeWindow) {
    return std::string_view(shown.windowRestore, shown.windowRestoreSize);
  }
  return kCellRestore;
}

// The window gets back the colours it reported, or its defaults when a
// reported colour is not there. The cursor is coloured only where it
// reported its colour: that colour comes back, then its default, which
// some terminals report as black; terminals without a default keep the
// colour sent. A cursor that reads as the text colour just set follows the
// text: its default alone comes back.
void buildWindowRestore(const TerminalColours& before, const TerminalColours& after) {
  std::string text;
  text += operatingSystemCommand(before.foreground.empty() ? "110" : "10;" + before.foreground);
  text += operatingSystemCommand(before.background.empty() ? "111" : "11;" + before.background);
  shown.cursorColoured = !after.cursor.empty();
  if (shown.cursorColoured && after.cursor != after.foreground) {
    text += operatingSystemCommand("12;" + after.cursor);
  }
  if (shown.cursorColoured) {
    text += operatingSystemCommand("112");
  }
  shown.windowRestoreSize = std::min(text.size(), sizeof shown.windowRestore);
  std::memcpy(shown.windowRestore, text.data(), shown.windowRestoreSize);
}

// Whether the window took the colours set: it reports them now.
bool settingTook(const TerminalColours& after) {
  return reportsColour(after.foreground, kNormalText) &&
         reportsColour(after.background, kNormalBackground);
}

// A variable set and not empty.
bool environmentHas(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// TERM starts with `prefix`.
bool termStarts(std::string_view prefix) {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term).substr(0, prefix.size()) == prefix;
}

// GNU screen, not a tmux inside it: an empty variable names neither. One
// inside the other passes its variable on to the inner one's shell; screen
// always names itself in TERM (screen, screen.xterm-256color), tmux does so
// only where its default-terminal is set to, whose panes then get screen's
// ways, which show in them too.
bool insideScreen() {
  return environmentHas("STY") && (!environmentHas("TMUX") || termStarts("screen"));
}

// The shades of cell colours that the terminal takes. GNU screen maps
// colours down to what the outer terminal takes, which its TERM inside
// names (screen.xterm-256color, screen-256color) or COLORTERM passed
// through says; screen 4 turns 24-bit colours into others: the 256 shades
// there.
CellShades shadesTaken(bool tmux, bool screen) {
  const char* colourTerm = std::getenv("COLORTERM");
  const bool direct = colourTerm != nullptr && (std::strcmp(colourTerm, "truecolor") == 0 ||
                                                std::strcmp(colourTerm, "24bit") == 0);
  if (direct && !screen) {
    return kCellsDirect;
  }
  const char* term = std::getenv("TERM");
  if (direct || tmux || std::strstr(term, "256") != nullptr) {
    return kCells256;
  }
  return kCells16;
}

// The column after `text` written from a row's start, in a window `width`
// wide.
int columnAfter(const std::string& text, int width) {
  return viewAfterQuestion(text, width).answerStart.column;
}

// Whether a row written shows nothing yet: without its spaces and tabs,
// what is left (bells, colours) takes no column.
bool showsNothing(const std::string& row) {
  std::string marks;
  for (char c : row) {
    if (c != ' ' && c != '\t') {
      marks += c;
    }
  }
  const ScreenPlace end = viewAfterQuestion(marks, static_cast<int>(kLongestRow)).answerStart;
  return end.row == 0 && end.column == 0;
}

// The spaces that fill a row from `column` (from 0) to the edge of a
// window `width` wide; none for a full row.
std::string rowFill(int column, int width) {
  return column < width ? std::string(static_cast<std::size_t>(width - column), ' ')
                        : std::string();
}

// The next `rows` rows below the cursor filled with spaces, each from its
// first column, where erasing paints nothing.
std::string fillRowsBelow(int rows, int width) {
  std::string fill;
  for (; rows > 0; --rows) {
    fill += '\r';
    fill += kCursorDown;
    fill += std::string(static_cast<std::size_t>(width), ' ');
  }
  return fill;
}

// The rows below the cursor, where the terminal says which row it is on.
int rowsBelowCursor() {
  const int height = queryWindowHeight();
  if (!presenter.rowsAsked || height <= 0) {
    return 0;
  }
  const int row = askCursorRow();
  presenter.rowsAsked = row > 0;
  return row > 0 && row < height ? height - row : 0;
}

// After a mode set and the screen below the cursor erased: a row that shows
// nothing yet is painted from its first column, as the whole window would
// be, its blank cells written as spaces. Inside GNU screen, whose erase
// paints nothing, the rest of the row and every row below are written as
// spaces, and the cursor goes back where it was.
std::string paintForMode() {
  const std::string& row = rowText();
  const int width = queryWindowWidth();
  const int column = columnAfter(row, width);
  // Only what the program wrote is written over: a row it has not written
  // on may hold the shell's text.
  const bool fromStart = column > 0 && showsNothing(row);
  if (!presenter.fillRows) {
    return fromStart ? "\r" + std::string(static_cast<std::size_t>(column), ' ') : std::string();
  }
  std::string paint(kSaveCursor);
  if (fromStart) {
    paint += '\r';
  }
  paint += rowFill(fromStart ? 0 : column, width);
  paint += fillRowsBelow(rowsBelowCursor(), width);
  paint += kRestoreCursor;
  return paint;
}

}  // namespace

void presenterOpen() {
  presenter.titleAllowed = true;
  shown.cellShades = kCells16;
  shown.titleRestore = kTitleRestore;
  if (insideScreen()) {
    shown.titleRestore = kScreenTitleRestore;
    presenter.screenRows = true;
  }
  presenter.fillRows = presenter.screenRows || termStarts("rxvt");
}

void presenterChoose(bool editing) {
  presenter.editing = editing;
  presenter.rowsAsked = editing;
  if (environmentHas("NO_COLOR")) {
    return;
  }
  shown.kind = Kind::cells;
  const bool tmux = environmentHas("TMUX");
  shown.cellShades = shadesTaken(tmux, presenter.screenRows);
  // GNU screen answers the device attributes itself at once, but passes the
  // colour questions on to the outer terminal: it is not asked.
  if (presenter.screenRows || !editing) {
    return;
  }
  presenter.ownColours = askTerminal();
  const TerminalColours& own = presenter.ownColours;
  if (!tmux && (own.foreground.empty() || own.background.empty())) {
    return;
  }
  // Whole window until the replies show otherwise: they may come late.
  shown.kind = Kind::wholeWindow;
  buildWindowRestore(own, TerminalColours{});
  shown.modeShown = kNormalMode;
  TerminalColours after;
  const bool answered = askAfterSetting(kWindowTrial, after);
  if (answered || own.foreground.empty() || own.background.empty()) {
    // Nothing shown yet but the trial: the first mode comes as settled.
    shown.modeShown = kNoMode;
    coloursAfterSetting(after);
    if (shown.kind == Kind::wholeWindow) {
      shown.modeShown = kNormalMode;
    }
  }
}

void coloursAfterSetting(const TerminalColours& after) {
  keepTitle(after.title);
  if (after.titleHidden) {
    // The title it had cannot be known, and its stack may give back an
    // empty one where none was set, which some show as an empty title
    // (sakura): the title is left alone, and taken back if it was set
    // before the reply came.
    presenter.titleAllowed = false;
    if (shown.titled) {
      shown.titled = 0;
      writeAllOut(shown.titleRestore);
    }
  }
  if (shown.kind != Kind::wholeWindow) {
    return;
  }
  if (settingTook(after)) {
    buildWindowRestore(presenter.ownColours, after);
    return;
  }
  // The window keeps its colours: what was set is taken back, and the mode
  // shown is shown in the cells from now on. An answer may be being typed:
  // nothing is painted over it.
  writeAllOut(colourRestore());
  shown.kind = Kind::cells;
  if (shown.modeShown != kNoMode) {
    writeAllOut(modeSequence(shown.modeShown));
  }
}

bool presenterPaints(std::string_view text) {
  return rowsFilled() || (rowsPainted() && text.find('\n') != std::string_view::npos);
}

std::string paintErased(const LineView& view, const ScreenPlace& endBefore) {
  const ScreenPlace end = view.drawnEnd;
  if (!rowsFilled() || endBefore.row < end.row ||
      (endBefore.row == end.row && endBefore.column <= end.column)) {
    return std::string();
  }
  std::string paint(kSaveCursor);
  paint += cursorMove(end.row - view.cursor.row, 'B');
  paint += '\r';
  paint += cursorMove(end.column, 'C');
  paint += rowFill(end.column, view.width);
  const int lastRow = endBefore.column == 0 ? endBefore.row - 1 : endBefore.row;
  paint += fillRowsBelow(lastRow - end.row, view.width);
  paint += kRestoreCursor;
  return paint;
}

std::string fillErasedRows() {
  if (!rowsFilled()) {
    return std::string();
  }
  // Rows past the bottom are not there: the bottom row is filled again.
  const int width = queryWindowWidth();
  const int height = queryWindowHeight();
  return '\r' + rowFill(0, width) + fillRowsBelow((height > 0 ? height : 24) - 1, width);
}

bool presenterPaintsRows() {
  return rowsPainted();
}

bool presenterHasAlternateScreen() {
  return !presenter.screenRows;
}

std::string paintAlternateScreen() {
  if (!rowsPainted()) {
    return std::string();
  }
  std::string paint(modeSequence(shown.modeShown));
  paint += kEraseScreen;
  if (rowsFilled()) {
    paint += kCursorHome;
    paint += fillErasedRows();
  }
  return paint;
}

std::string paintedLineEnd(int column, int width) {
  const bool fill = rowsFilled();
  std::string end = fill ? rowFill(column, width) : std::string();
  end += '\n';
  if (rowsPainted()) {
    end += kEraseRight;
  }
  if (fill) {
    // The row started is painted while it is written and typed on, and a
    // row scrolled in too; the cursor goes back to its start.
    end += rowFill(0, width);
    end += '\r';
  }
  rowEnded();
  return end;
}

std::string painted(std::string_view text) {
  const bool fill = rowsFilled();
  const int width = fill ? queryWindowWidth() : 0;
  std::string shown;
  shown.reserve(text.size() + 16);
  std::size_t rowStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      rowWritten(text.substr(rowStart, i - rowStart));
      shown += paintedLineEnd(fill ? columnAfter(rowText(), width) : 0, width);
      rowStart = i + 1;
    } else if (fill && text[i] == '\t') {
      // A tab moves over cells without painting them: spaces instead.
      const int column =
          columnAfter(rowText() + std::string(text.substr(rowStart, i - rowStart)), width);
      const int stop = std::min((column / kTabStop + 1) * kTabStop, width - 1);
      shown.append(static_cast<std::size_t>(std::max(stop - column, 0)), ' ');
    } else {
      shown += text[i];
    }
  }
  rowWritten(text.substr(rowStart));
  return shown;
}

bool presenterShowsWholeWindow() {
  return shown.kind == Kind::wholeWindow;
}

namespace {

// Out of line: presenterShowMode's check is all that runs where no mode is
// shown, as on a pipe, without this frame's set-up.
[[gnu::noinline]] void showMode(std::ostream& out, ColourMode mode) {
  shown.modeShown = mode == ColourMode::alert ? kAlertMode : kNormalMode;
  out << modeSequence(shown.modeShown);
  if (shown.kind == Kind::cells) {
    out << kPaintBelow;
    // What the row holds is known once all before it is written.
    out.flush();
    const std::string paint = paintForMode();
    if (!paint.empty()) {
      writeOut(paint, presenter.editing);
    }
  }
}

}  // namespace

void presenterShowMode(std::ostream& out, ColourMode mode) {
  if (shown.kind != Kind::none) {
    showMode(out, mode);
  }
}

void presenterShowTitle(std::ostream& out) {
  if (!presenter.titleAllowed) {
    return;
  }
  shown.titled = 1;
  out << kTitleSequence;
}

void presenterRestore(std::ostream& out) {
  if (shown.modeShown != kNoMode) {
    out << colourRestore();
  }
  if (shown.titled) {
    out << shown.titleRestore;
  }
  out.flush();
  shown.modeShown = kNoMode;
  shown.titled = 0;
}

void presenterTakeBack() {
  if (shown.modeShown != kNoMode) {
    writeAllOut(colourRestore());
  }
  if (shown.titled) {
    writeAllOut(shown.titleRestore);
  }
}

void presenterShowAgain() {
  if (shown.modeShown != kNoMode) {
    writeAllOut(modeSequence(shown.modeShown));
    if (shown.kind == Kind::cells) {
      writeAllOut(kPaintBelow);
    }
  }
  if (shown.titled) {
    writeAllOut(kTitleSequence);
  }
}
