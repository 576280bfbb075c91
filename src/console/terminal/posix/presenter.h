// SPDX-License-Identifier: MIT
// How a colour mode and the title are shown at a POSIX terminal, chosen
// once at start: the whole window, the cells written (GNU screen's and
// tmux's ways included), or nothing. Calls the asking, the written row and
// the descriptors below it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "console/colour_mode.h"
#include "console/terminal/core/escapes.h"
#include "console/terminal/core/line_view.h"
#include "console/terminal/posix/asking.h"

// At start, with standard output a terminal that TERM names: the title
// allowed, and GNU screen's ways where it runs inside screen.
void presenterOpen();

// Chooses how modes are shown; `editing`: the terminal is standard input
// too and its answers are edited, so that it can be asked for its colours.
void presenterChoose(bool editing);

// The replies to askAfterSetting: whether the window took the colours.
void coloursAfterSetting(const TerminalColours& replies);

// Cell colours colour only the cells written: while a mode is shown by
// them, each line end is followed by kEraseRight, which paints the new row
// in the mode's background before anything is written on it. GNU screen
// paints no background where it erases (its bce option is off by default):
// there each row written in a mode is also filled with spaces to the
// window's edge as it starts and before its line end, and a mode shown
// fills the screen below the cursor. True when `text`, written by the
// program, is to be shown as `painted` gives it.
bool presenterPaints(std::string_view text);

// A line end written at `column` (from 0) of a row in a window `width`
// wide, and the painting it takes in cell colours: the row ended filled to
// the edge and the row started filled, where erasing paints nothing, and
// the row started painted. Notes that the row ended.
std::string paintedLineEnd(int column, int width);

// Where erasing paints nothing: after an edit drew `view`'s answer shorter
// than it was, up to `endBefore`, the cells it erased written as spaces
// again; the cursor stays where it is.
std::string paintErased(const LineView& view, const ScreenPlace& endBefore);

// Whether the rows written in a mode are painted in its background, by the
// cells' colours: a redraw then paints the rows from the question's down.
bool presenterPaintsRows();

// Where rows are painted by writing spaces (GNU screen, rxvt-unicode): after
// an erase from the cursor's row down, that row and every row below it
// filled with spaces from their first column, the cursor left on the
// bottom row. Nothing elsewhere.
std::string fillErasedRows();

// Whether F7's list may open on the alternate screen: not inside GNU
// screen, which has none unless its altscreen option is on, and tells
// nothing of that option.
bool presenterHasAlternateScreen();

// Just after the alternate screen is shown: it painted in the mode shown,
// as the main screen is, the cursor anywhere. Nothing where no mode is
// shown in the cells.
std::string paintAlternateScreen();

// `text` as the terminal is to show it in cell colours: each line end
// paints the row it starts, and where erasing paints nothing, each row
// ended is filled first, each row started is filled, and tabs are written
// as spaces. Notes the text in
// the written row.
std::string painted(std::string_view text);

// As terminal.h says.
bool presenterShowsWholeWindow();
void presenterShowMode(std::ostream& out, ColourMode mode);
void presenterShowTitle(std::ostream& out);
void presenterRestore(std::ostream& out);

// For the signal handlers: the colours and title taken back, and shown
// again when a stopped run continues.
void presenterTakeBack();
void presenterShowAgain();
