// SPDX-License-Identifier: MIT
// F7's list of earlier answers as a box of text rows: a frame of ASCII
// lines around one row an answer, the one chosen in reverse video, as many
// as fit, scrolled to keep the chosen one in view. Plain text, the same on
// every platform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ListBox {
  std::vector<std::string> lines;  // the rows' texts, the first first
  std::vector<int> columns;        // the columns each takes, up to the window's width
  std::size_t chosen = 0;
  std::size_t first = 0;  // the first line in view
  std::size_t shown = 0;  // how many are in view
  int width = 0;          // the box's width, frame included
};

// A box for `lines` with `chosen` in view, at most `rows` rows high, frame
// included (at least 3), and at most `columns` wide; keeps `first` where
// the chosen line is still in view from it. Each line is measured here
// once.
ListBox layOutListBox(std::vector<std::string> lines, std::size_t chosen, std::size_t first,
                      int rows, int columns);

// The box with `chosen` in view, scrolled as layOutListBox scrolls it; its
// lines, their widths and its size stay as they were laid out.
void chooseInListBox(ListBox& box, std::size_t chosen);

// The box's rows as written, each starting at the box's left edge and
// leaving the colours as they were.
std::vector<std::string> listBoxRows(const ListBox& box);

// The bytes that draw `box` from row `top` of the question and the answer
// (from the question's first row, 0), the cursor being on row `cursorRow`,
// over the `rows` rows the list may take: rows that a longer box took
// before are erased; the cursor goes back where it was.
std::string drawListBox(const ListBox& box, int top, int cursorRow, int rows);

// Where the list opens, in the rows of the question and the answer (from
// the question's first row, 0): below the answer where there is room
// enough, else over the rows above the question, which are then drawn
// again lower, at window row `questionRow` (from 1). Without the alternate
// screen to draw it there, below the answer all the same, on as many rows
// as the window has below the question and the answer: the rows above are
// scrolled up to make room.
struct ListPlace {
  bool above = false;
  int top = 0;   // the box's first row
  int rows = 0;  // the rows it may take, frame included
  int questionRow = 0;
};

// The place for a list of `entries` lines in a window `windowRows` high
// (0: not known), with the cursor on the window's row `windowRow` (from 1;
// 0: not known), which is row `cursorRow` of the question and the answer,
// whose last row is `lastRow`; `alternateScreen`: the terminal has one.
ListPlace placeListBox(std::size_t entries, int windowRows, int windowRow, int cursorRow,
                       int lastRow, bool alternateScreen = true);
