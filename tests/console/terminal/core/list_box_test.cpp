// SPDX-License-Identifier: MIT
#include "console/terminal/core/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PlaceCase {
  const char* name;
  std::size_t entries;
  int windowRows;
  int windowRow;  // the cursor's, from 1; 0: not reported
  int cursorRow;
  int lastRow;
  bool above;
  int top;
  int rows;
  int questionRow;
  bool alternateScreen = true;
};

// A question and answer on one row (0) unless said otherwise.
const PlaceCase kPlaces[] = {
    {"room below for all", 5, 24, 3, 0, 0, false, 1, 7, 0},
    {"below, cut to the rows left", 30, 24, 10, 0, 0, false, 1, 14, 0},
    {"too little room below: above, the question on its row", 5, 24, 23, 0, 0, true, -7, 7, 23},
    {"above has more room than the few below", 30, 24, 22, 0, 0, true, -21, 21, 22},
    {"the answer's rows below the cursor count", 5, 24, 20, 0, 2, true, -7, 7, 20},
    {"the cursor on the answer's second row", 1, 24, 12, 1, 1, false, 2, 3, 0},
    {"no report: above, the question drawn at the bottom", 5, 24, 0, 0, 0, true, -7, 7, 24},
    {"no size, no report: 24 rows taken", 5, 0, 0, 0, 1, true, -7, 7, 23},
    {"never fewer than three rows above", 1, 4, 4, 0, 0, true, -3, 3, 4},
    // Without the alternate screen, below: the rows above scroll up.
    {"no alternate screen: below, on the rows the window has", 30, 24, 23, 0, 0, false, 1, 23, 0,
     false},
    {"no alternate screen, a short list", 5, 24, 23, 0, 1, false, 2, 7, 0, false},
    {"no alternate screen, no size", 30, 0, 0, 0, 2, false, 3, 21, 0, false},
    {"no alternate screen, never fewer than three rows", 5, 4, 4, 1, 2, false, 3, 3, 0, false},
};

TEST(ListBoxPlace, OpensBelowWhereThereIsRoomElseAbove) {
  for (const PlaceCase& c : kPlaces) {
    const ListPlace place = placeListBox(c.entries, c.windowRows, c.windowRow, c.cursorRow,
                                         c.lastRow, c.alternateScreen);
    EXPECT_EQ(place.above, c.above) << c.name;
    EXPECT_EQ(place.top, c.top) << c.name;
    EXPECT_EQ(place.rows, c.rows) << c.name;
    if (c.above) {
      EXPECT_EQ(place.questionRow, c.questionRow) << c.name;
    }
  }
}

TEST(ListBoxLayOut, MeasuresEachAnswerByItsColumnsAndCutsWhatIsTooWide) {
  // Wide characters take two columns and a mark none; in a window too
  // narrow for the widest, the box takes the window and a line is cut
  // before the character that would not fit, its room filled with spaces.
  const std::vector<std::string> lines = {"0: ab", "1: \xe4\xb8\xad\xe4\xb8\xad", "2: e\xcc\x81x"};
  const ListBox wide = layOutListBox(lines, 1, 0, 10, 80);
  EXPECT_EQ(wide.width, 11);
  const std::vector<std::string> rows = listBoxRows(wide);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "| 0: ab   |");
  EXPECT_EQ(rows[2], "|\x1b[7m 1: \xe4\xb8\xad\xe4\xb8\xad \x1b[27m|");
  EXPECT_EQ(rows[3], "| 2: e\xcc\x81x   |");
  // Cut after a letter, its mark kept with it.
  const ListBox narrow = layOutListBox({"0: abe\xcc\x81"
                                        "fg",
                                        lines[1]},
                                       0, 0, 10, 10);
  EXPECT_EQ(narrow.width, 10);
  EXPECT_EQ(listBoxRows(narrow)[1], "|\x1b[7m 0: abe\xcc\x81 \x1b[27m|");
  EXPECT_EQ(listBoxRows(narrow)[2], "| 1: \xe4\xb8\xad  |");
}

TEST(ListBoxDraw, ErasesTheRowsOfALongerListAndPutsTheCursorBack) {
  const ListBox box = layOutListBox({"0: 12"}, 0, 0, 5, 80);
  EXPECT_EQ(drawListBox(box, 2, 0, 5),
            "\x1b"
            "7\x1b[2B\r+-------+\x1b[B\r|\x1b[7m 0: 12 \x1b[27m|\x1b[B\r+-------+"
            "\x1b[B\r\x1b[K\x1b[B\r\x1b[K\x1b"
            "8");
  // Above the cursor: moved up, nothing left to erase.
  EXPECT_EQ(drawListBox(box, -3, 1, 3).substr(0, 6),
            "\x1b"
            "7\x1b[4A");
}

}  // namespace
