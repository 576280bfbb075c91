// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "console/console_input.h"
#include "console_streams.h"

namespace {

const std::string kInvalid = "    Invalid input. Please enter a number. Try again: ";

struct Case {
  const char* name;
  std::string typed;
  std::optional<double> result;
  std::string written;
  std::string leftUnread;
};

class ReadNumber : public testing::TestWithParam<Case> {};

TEST_P(ReadNumber, RetriesUntilANumber) {
  const Case& c = GetParam();
  ConsoleStreams console;
  resetConsole(console, c.typed);
  EXPECT_EQ(readNumber(console.in, console.out), c.result);
  EXPECT_EQ(console.out.str(), c.written);
  console.in.clear();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(console.in), {}), c.leftUnread);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadNumber,
    testing::Values(
        Case{"TrailingTextDiscarded", "12abc\n7\n", 12, "", "7\n"},
        Case{"SecondNumberOnLineDiscarded", "3 4\n5\n", 3, "", "5\n"},
        Case{"EmptyLinesSkippedSilently", "\n\n  \n5\n", 5, "", ""},
        Case{"UnreadableRejected", "abc\n42\n", 42, "\a\t <alert>" + kInvalid + "<normal>", ""},
        Case{"AlertStaysUntilANumberIsRead", "abc\nx\n42\n", 42,
             "\a\t <alert>" + kInvalid + "\a\t " + kInvalid + "<normal>", ""},
        // At most 80 characters are discarded after a failure: the rest of a
        // longer line is read, and rejected, again.
        Case{"DiscardStopsAfter80", std::string(100, 'x') + "\n9\n", 9,
             "\a\t <alert>" + kInvalid + "\a\t " + kInvalid + "<normal>", ""},
        Case{"DiscardCountsFromFailure", "+" + std::string(80, 'x') + "8\n", 8,
             "\a\t <alert>" + kInvalid + "<normal>", ""},
        // After a number, too, only 80 characters of the line go.
        Case{"DiscardAfterNumberStopsAfter80", "1" + std::string(85, 'y') + "\n", 1, "", "yyyyy\n"},
        Case{"CrLfLineEnds", "\r\n7\r\n8\r\n", 7, "", "8\r\n"},
        Case{"EndOfInputAtOnce", "", std::nullopt, "", ""},
        Case{"EndOfInputAfterBlankLines", "\n \n", std::nullopt, "", ""},
        Case{"EndOfInputInsideANumber", "1e", std::nullopt, "", ""},
        Case{"EndOfInputAfterRejection", "abc", std::nullopt, "\a\t <alert>" + kInvalid, ""},
        Case{"NumberAtEndOfInputIsUsed", "90", 90, "", ""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ReadNumberEnd, EndOfInputIsKeptOnceSeen) {
  ConsoleStreams console;
  resetConsole(console, "90");
  EXPECT_EQ(readNumber(console.in, console.out), 90);
  EXPECT_EQ(readNumber(console.in, console.out), std::nullopt);
}

}  // namespace
