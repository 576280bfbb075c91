// SPDX-License-Identifier: MIT
// How an answer being edited looks at a terminal: where its characters,
// as answer.h keeps them, fall on the rows of a window of a given width
// after the question, and the bytes that bring the screen from what it
// shows to what it should show: only what changed is written again. The
// places of the characters before the first that changed are kept, so that
// only those from it on are laid out again: a key typed at the answer's end
// lays out the few characters it may join.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/core/answer.h"

// A place on the screen, in rows from the question's first row. A column
// equal to the width is the end of a full row: the terminal writes the next
// character at the start of the row below.
struct ScreenPlace {
  int row = 0;
  int column = 0;
};

// One character of the answer as drawn.
struct DrawnCharacter {
  AnswerCharacter character;  // its bytes in the text drawn, and how it is shown
  ScreenPlace place;          // its first column
  int columns = 0;            // the columns it takes there
  bool wrapped = false;       // a double-width character moved to the next row
};

// What the screen shows of the question and the answer, as far as the
// program has drawn it.
struct LineView {
  int width = 80;
  // What was written since the last line end, as it is shown: without its
  // bell or any other control but its tabs and colours.
  std::string question;
  ScreenPlace answerStart;  // just after the question
  std::string drawnText;    // the answer drawn
  std::vector<DrawnCharacter> drawn;
  // The answer drawn: where it is drawn again, only its characters from
  // its changedFrom on are laid out. Compared, never followed.
  const Answer* drawnFrom = nullptr;
  ScreenPlace drawnEnd;  // just after the last character drawn
  ScreenPlace cursor;    // where the terminal's cursor is
};

// A view of `question` just written, with no answer drawn yet: the cursor
// is at its end.
LineView viewAfterQuestion(std::string_view question, int width);

// `view` made such a view, keeping the room it has.
void restartView(LineView& view, std::string_view question, int width);

// The bytes that show `answer`, with the cursor before its byte `cursor`,
// where `view` shows what it holds; `view` then holds the new state, and
// the answer's changes are taken.
std::string drawAnswer(LineView& view, Answer& answer, std::size_t cursor);

// The bytes the answer drawn was written as, from its start: what the row
// holds of it.
std::string answerAsDrawn(const LineView& view);

// Moves the cursor to the end of the answer drawn, on its last row: a line
// feed written next starts the row below it.
std::string moveToEnd(LineView& view);

// The bytes of that move, the view left as it is.
std::string endMove(const LineView& view);

// How many rows up the question's first row is after the window was made
// `width` wide. Some terminals keep the rows as they were, others wrap the
// line anew: the cursor's column, as the terminal reports it
// (`reportedColumn`, from 0), tells which; unknown (-1) or the same column
// either way, the fewer rows of the two, so that nothing above the question
// is ever drawn over.
int rowsUpAfterResize(const LineView& view, int width, int reportedColumn);

// The end of a row too long to keep whole, as it is shown: from the start
// of a screen row in a window `width` wide, the nearest to `atLeast` bytes
// from its end (the whole of it where it is shorter). Laid out from a
// screen row's start, it takes the same places as the whole row.
std::string rowTail(std::string_view question, int width, std::size_t atLeast);

// Draws the question and the answer again from the start of the row the
// cursor is on, after `rowsUp` rows up, with the window `width` wide: after
// the terminal showed something else, or after a resize. `paintErased`,
// written just after the rows from there down are erased, paints them
// where the erase does not and leaves the cursor where it was.
std::string redrawAll(LineView& view, int rowsUp, int width, Answer& answer, std::size_t cursor,
                      std::string_view paintErased = {});
