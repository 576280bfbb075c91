// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "scores/score_array.h"
#include "scores/score_arrays.h"

namespace {

// Compares the whole table printScores writes with a literal string, one Case per layout, then
// checks the stream state it leaves behind. arrayOf puts a case's values in the first slots and
// -99 in the rest, so reading beyond them would show in the text. The size passed may be smaller
// than the number of values, and only that many may be printed.
struct Case {
  const char* name;
  std::vector<double> values;
  int size;
  int perLine;
  std::string table;
};

class PrintScores : public testing::TestWithParam<Case> {};

TEST_P(PrintScores, WritesRowsOfFields) {
  const Case& c = GetParam();
  std::ostringstream out;
  printScores(arrayOf(c.values), c.size, c.perLine, out);
  EXPECT_EQ(out.str(), c.table);
}

// Fields are 11 characters wide with three decimals, and a line end follows only a full row: 7
// scores at 3 per line end in a row of one without it. 12345678.250 takes 12 characters and is
// written uncut.
INSTANTIATE_TEST_SUITE_P(
    Tables, PrintScores,
    testing::Values(
        Case{"OneFullRow", {90, 80.5, 100}, 3, 3, "     90.000     80.500    100.000\n"},
        Case{"LastRowWithoutLineEnd",
             {1, 2, 3, 4, 5, 6, 7},
             7,
             3,
             "      1.000      2.000      3.000\n      4.000      5.000      6.000\n      7.000"},
        Case{"EveryRowFull",
             {1, 2, 3, 4, 5, 6},
             6,
             3,
             "      1.000      2.000      3.000\n      4.000      5.000      6.000\n"},
        Case{"OnePerLine", {95.5, 0}, 2, 1, "     95.500\n      0.000\n"},
        Case{"MoreColumnsThanScores", {1, 2}, 2, 8, "      1.000      2.000"},
        Case{"MinusZeroKeepsItsSign", {-0.0}, 1, 1, "     -0.000\n"},
        Case{"WideScoreWrittenWhole", {12345678.25}, 1, 1, "12345678.250\n"},
        Case{"OnlyTheLogicalSize", {1, 2, 3}, 1, 5, "      1.000"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The table's format stays in force; a failure state is cleared.
TEST(PrintScoresState, LeavesFixedFormatInForce) {
  std::ostringstream out;
  printScores(arrayOf({1}), 1, 1, out);
  out.str("");
  // str("") empties the text but keeps the format. Without showpoint the default format would give
  // 2.5, so the zeros come from the fixed format still in force.
  out << std::noshowpoint << 2.5;
  EXPECT_EQ(out.str(), "2.500");
}

TEST(PrintScoresState, ClearsTheStreamsErrors) {
  std::ostringstream out;
  // A stream with failbit set drops whatever is inserted, so the state has to be cleared before
  // the table can be written.
  out.setstate(std::ios::failbit);
  printScores(arrayOf({1}), 1, 1, out);
  EXPECT_TRUE(out.good());
}

}  // namespace
