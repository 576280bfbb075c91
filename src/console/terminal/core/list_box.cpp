// SPDX-License-Identifier: MIT
#include "console/terminal/core/list_box.h"

#include <algorithm>

#include "console/terminal/core/characters.h"
#include "console/terminal/core/escapes.h"

namespace {

// The columns `text` takes, and where it must be cut to take at most
// `columns`: printable ASCII a run at a time, one column a byte.
int columnsOf(const std::string& text, std::size_t& cut, int columns) {
  int taken = 0;
  cut = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = printableAsciiRun(text, i);
    if (run > 0 && i + run < text.size() && static_cast<unsigned char>(text[i + run]) >= 0x80) {
      // The last may take the mark after it.
      --run;
    }
    if (run > 0) {
      // The cast needs columns - taken not to be negative: each step adds at most what is left, so
      // taken stays at or below columns.
      run = std::min(run, static_cast<std::size_t>(columns - taken));
      taken += static_cast<int>(run);
      i += run;
      cut = i;
      if (taken == columns) {
        break;
      }
      continue;
    }
    const Character character = characterAt(text, i);
    const int width = characterColumns(character);
    // A double-width character with one column left stops the count short: with columns 5 and
    // taken 4, 6 is too many, so 4 comes back and listBoxRows fills the gap with a space.
    if (taken + width > columns) {
      break;
    }
    taken += width;
    i = character.end;
    cut = i;
  }
  return taken;
}

}  // namespace

ListBox layOutListBox(std::vector<std::string> lines, std::size_t chosen, std::size_t first,
                      int rows, int columns) {
  ListBox box;
  box.lines = std::move(lines);
  // The frame takes two of the rows, and one line is shown even where fewer than three are given:
  // 20 lines in 10 rows show 8.
  box.shown = std::min(box.lines.size(), static_cast<std::size_t>(std::max(rows - 2, 1)));
  box.first = first;
  // Reads lines, shown and first, so all three must be set before it.
  chooseInListBox(box, chosen);
  int widest = 0;
  box.columns.reserve(box.lines.size());
  for (const std::string& line : box.lines) {
    std::size_t cut = 0;
    box.columns.push_back(columnsOf(line, cut, columns));
    widest = std::max(widest, box.columns.back());
  }
  // The four extra columns are the two frame bars and a space inside each. The floor of 5 leaves
  // one column for text, so listBoxRows never builds a string of negative length.
  box.width = std::min(widest + 4, std::max(columns, 5));
  return box;
}

void chooseInListBox(ListBox& box, std::size_t chosen) {
  box.chosen = std::min(chosen, box.lines.size() - 1);
  std::size_t first = box.first;
  if (box.chosen < first) {
    first = box.chosen;
  } else if (box.chosen >= first + box.shown) {
    first = box.chosen + 1 - box.shown;
  }
  // Keeps the view full and within the lines, as listBoxRows indexes up to first + shown without a
  // check: of 20 lines with 8 shown, first is at most 12. The subtraction can't wrap, since shown
  // is at most the number of lines.
  box.first = std::min(first, box.lines.size() - box.shown);
}

std::vector<std::string> listBoxRows(const ListBox& box) {
  const int inner = box.width - 4;
  const std::string edge = "+" + std::string(static_cast<std::size_t>(box.width - 2), '-') + "+";
  std::vector<std::string> rows;
  rows.push_back(edge);
  for (std::size_t i = box.first; i < box.first + box.shown; ++i) {
    // Measured already; only a line wider than the box is measured again,
    // to be cut.
    std::size_t cut = box.lines[i].size();
    int taken = box.columns[i];
    if (taken > inner) {
      taken = columnsOf(box.lines[i], cut, inner);
    }
    std::string text = " " + box.lines[i].substr(0, cut) +
                       std::string(static_cast<std::size_t>(inner - taken), ' ') + " ";
    // Added after the padding, so that the whole inner row is reversed but not the frame, and the
    // escapes are not counted as columns.
    if (i == box.chosen) {
      text = std::string(kReverseVideo) + text + std::string(kNoReverseVideo);
    }
    rows.push_back("|" + text + "|");
  }
  rows.push_back(edge);
  return rows;
}

std::string drawListBox(const ListBox& box, int top, int cursorRow, int rows) {
  std::string out(kSaveCursor);
  out += top > cursorRow ? cursorMove(top - cursorRow, 'B') : cursorMove(cursorRow - top, 'A');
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
  // Rows of a longer box drawn before.
  for (int i = static_cast<int>(box.shown) + 2; i < rows; ++i) {
    out += kCursorDown;
    out += '\r';
    out += kEraseRight;
  }
  out += kRestoreCursor;
  return out;
}

ListPlace placeListBox(std::size_t entries, int windowRows, int windowRow, int cursorRow,
                       int lastRow, bool alternateScreen) {
  const int rows = windowRows > 0 ? windowRows : 24;
  const int wanted = static_cast<int>(entries) + 2;
  // Rows free below the answer, and above the question.
  const int below = windowRow > 0 ? rows - windowRow - (lastRow - cursorRow) : 0;
  const int above = windowRow > 0 ? windowRow - 1 - cursorRow : rows - 1 - lastRow;
  ListPlace place;
  if (!alternateScreen) {
    place.top = lastRow + 1;
    place.rows = std::min(wanted, std::max(rows - 1 - lastRow, 3));
    return place;
  }
  // With 24 rows, the cursor on window row 10 and one more answer row under it, 13 rows are free
  // below; a list wanting 22 gets those 13, as only 9 are free above.
  if (below >= std::min(wanted, 3) && (below >= wanted || below >= above)) {
    place.top = lastRow + 1;
    place.rows = std::min(wanted, below);
    return place;
  }
  place.above = true;
  place.rows = std::max(std::min(wanted, above), 3);
  // Negative, as rows count from the question's first row: a box of 12 rows starts at -12 and ends
  // just above the question.
  place.top = -place.rows;
  place.questionRow = std::max(windowRow > 0 ? windowRow - cursorRow : rows - lastRow, 1);
  return place;
}
