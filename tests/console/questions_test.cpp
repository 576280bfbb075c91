// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <optional>
#include <string>

#include "console/console_input.h"
#include "console_streams.h"

namespace {

// Every question is answered by a rejected value, then by one it accepts,
// so each case shows one whole rejection message and the colours around it.
using Question = std::function<std::optional<double>(ConsoleStreams&)>;

// The spelled-out return type makes the lambda itself yield std::optional<double>, so a question
// about whole numbers fits the same table as those that accept fractions.
const Question kColumns = [](ConsoleStreams& c) -> std::optional<double> {
  return askPositiveWhole("NUMBER OF COLUMNS", c.in, c.out);
};
const Question kMaximum = [](ConsoleStreams& c) {
  return askPositive("MAX STUDENT SCORE", c.in, c.out);
};
// The bound 100 belongs to the accepted range: the table expects 100 to pass and 100.5 to be
// turned down. A negative score such as -1 passes as well.
const Question kScoreOf100 = [](ConsoleStreams& c) {
  return askNotAbove("Student Score", 100, c.in, c.out);
};
// Both ends of the range are accepted: with the bound 8, the table expects 1 and 8 to pass and 0
// and 9 to be turned down.
const Question kPerLineOf8 = [](ConsoleStreams& c) -> std::optional<double> {
  return askPerLine("ELEMENTS PER LINE", 8, c.in, c.out);
};

struct Case {
  // Becomes the test's name through the lambda that ends the table, so it must be unique there and
  // hold only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  Question question;
  std::string typed;
  // The whole output, compared for equality. It is empty where the first answer is accepted,
  // because these calls write rejections but not the question itself.
  std::string written;
  // Compared exactly, without a tolerance: the typed 0.001 must be read as the same double as the
  // literal 0.001.
  std::optional<double> result;
};

// The alert colour comes before the bell and the tab here. Text that is no number at all gets them
// in the other order, so ColumnsUnreadableThenZero spells out its first prefix by hand.
const std::string kRejected = "<alert>\a\t ";

class Questions : public testing::TestWithParam<Case> {};

TEST_P(Questions, RejectThenAccept) {
  const Case& c = GetParam();
  ConsoleStreams console;
  resetConsole(console, c.typed);
  // One call has to consume the rejected line and the accepted one, since the question asks again
  // by itself. The result is therefore the last number typed.
  EXPECT_EQ(c.question(console), c.result);
  EXPECT_EQ(console.out.str(), c.written);
}

// The capitals name each rule the answer breaks: 0 is only not POSITIVE, 2.5 is only not WHOLE,
// and -2.5 is neither, so it gets WHOLE POSITIVE. A number outside the 32-bit range counts as not
// whole even without a fraction, which is why 2147483648 gets the same message as 2.5. The
// per-line rows combine in the same way: 8.5 gives WHOLE and LESS, 0.5 gives WHOLE and MORE.
INSTANTIATE_TEST_SUITE_P(
    Rules, Questions,
    testing::Values(
        Case{"ColumnsAcceptsWhole", kColumns, "8\n", "", 8},
        Case{"ColumnsZero", kColumns, "0\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a POSITIVE number. Try again: <normal>", 3},
        Case{"ColumnsNegativeFraction", kColumns, "-2.5\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a WHOLE POSITIVE number. Try again: <normal>",
             3},
        Case{"ColumnsFraction", kColumns, "2.5\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a WHOLE number. Try again: <normal>", 3},
        Case{"ColumnsBeyond32Bits", kColumns, "3e9\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a WHOLE number. Try again: <normal>", 3},
        Case{"ColumnsLargest32Bit", kColumns, "2147483647\n", "", 2147483647},
        Case{"ColumnsJustBeyond32Bits", kColumns, "2147483648\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a WHOLE number. Try again: <normal>", 3},
        // The lowest 32-bit value is still whole; one below it is not.
        Case{"ColumnsLowest32Bit", kColumns, "-2147483648\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a POSITIVE number. Try again: <normal>", 3},
        Case{"ColumnsBelowLowest32Bit", kColumns, "-2147483649\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a WHOLE POSITIVE number. Try again: <normal>",
             3},
        Case{"ColumnsMinusZero", kColumns, "-0\n3\n",
             kRejected + "NUMBER OF COLUMNS must be a POSITIVE number. Try again: <normal>", 3},
        Case{"ColumnsUnreadableThenZero", kColumns, "x\n0\n3\n",
             "\a\t <alert>    Invalid input. Please enter a number. Try again: <normal>" +
                 kRejected + "NUMBER OF COLUMNS must be a POSITIVE number. Try again: <normal>",
             3},
        Case{"MaximumZero", kMaximum, "0\n0.001\n",
             kRejected +
                 "    Invalid MAX STUDENT SCORE. Please enter a number more than 0. Try again: "
                 "<normal>",
             0.001},
        Case{"MaximumNegative", kMaximum, "-5\n100\n",
             kRejected +
                 "    Invalid MAX STUDENT SCORE. Please enter a number more than 0. Try again: "
                 "<normal>",
             100},
        Case{"ScoreAtMaximum", kScoreOf100, "100\n", "", 100},
        Case{"ScoreNegativeIsAccepted", kScoreOf100, "-1\n", "", -1},
        Case{"ScoreAboveMaximum", kScoreOf100, "100.5\n99\n",
             kRejected +
                 "    Invalid Student Score. Please enter a number less than 100. Try again: "
                 "<normal>",
             99},
        Case{"PerLineZero", kPerLineOf8, "0\n1\n",
             kRejected + "ELEMENTS PER LINE must be a MORE than 1. Try again: <normal>", 1},
        Case{"PerLineAboveColumns", kPerLineOf8, "9\n8\n",
             kRejected + "ELEMENTS PER LINE must be a LESS than 8. Try again: <normal>", 8},
        Case{
            "PerLineFractionAboveColumns", kPerLineOf8, "8.5\n2\n",
            kRejected + "ELEMENTS PER LINE must be a WHOLE number LESS than 8. Try again: <normal>",
            2},
        Case{
            "PerLineFractionBelowOne", kPerLineOf8, "0.5\n2\n",
            kRejected + "ELEMENTS PER LINE must be a WHOLE number MORE than 1. Try again: <normal>",
            2},
        Case{"PerLineFractionInRange", kPerLineOf8, "2.5\n2\n",
             kRejected + "ELEMENTS PER LINE must be a WHOLE number. Try again: <normal>", 2},
        Case{"PerLineLowest32Bit", kPerLineOf8, "-2147483648\n2\n",
             kRejected + "ELEMENTS PER LINE must be a MORE than 1. Try again: <normal>", 2},
        Case{
            "PerLineBelowLowest32Bit", kPerLineOf8, "-2147483649\n2\n",
            kRejected + "ELEMENTS PER LINE must be a WHOLE number MORE than 1. Try again: <normal>",
            2},
        Case{
            "PerLineBeyond32Bits", kPerLineOf8, "-3e9\n2\n",
            kRejected + "ELEMENTS PER LINE must be a WHOLE number MORE than 1. Try again: <normal>",
            2}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The numbers inside messages follow the output's current format, which the
// reports leave at fixed notation with two decimals.
TEST(QuestionsFormat, NumbersInMessagesFollowTheOutputFormat) {
  ConsoleStreams console;
  // Two questions share this input: the first rejects 9 and takes 8, the second rejects 100.5 and
  // takes 1.
  resetConsole(console, "9\n8\n100.5\n1\n");
  console.out << std::fixed << std::setprecision(2);
  // The answers are ignored, as only the text matters here. This call must use up exactly its two
  // lines, or the next question would start on the wrong one.
  askPerLine("ELEMENTS PER LINE", 8, console.in, console.out);
  askNotAbove("Student Score", 100, console.in, console.out);
  EXPECT_EQ(console.out.str(),
            kRejected + "ELEMENTS PER LINE must be a LESS than 8.00. Try again: <normal>" +
                kRejected +
                "    Invalid Student Score. Please enter a number less than 100.00. Try again: "
                "<normal>");

  // With an upper bound of 1, nothing but 1 could pass: 0 is too small and 3 too large. The input
  // then ends, so the second message is not followed by <normal>.
  resetConsole(console, "0\n3\n");
  console.out << std::fixed << std::setprecision(2);
  askPerLine("ELEMENTS PER LINE", 1, console.in, console.out);
  EXPECT_EQ(console.out.str(),
            kRejected + "ELEMENTS PER LINE must be a MORE than 1.00. Try again: <normal>" +
                kRejected + "ELEMENTS PER LINE must be a LESS than 1.00. Try again: ");
}

TEST(QuestionsFormat, GeneralNotationUsesSixDigits) {
  ConsoleStreams console;
  resetConsole(console, "2000000\n-1\n");
  // The stream's default precision is six digits. 1000000 needs seven, so general notation
  // switches to an exponent and the bound appears as 1e+06.
  askNotAbove("Student Score", 1e6, console.in, console.out);
  EXPECT_EQ(console.out.str(),
            kRejected +
                "    Invalid Student Score. Please enter a number less than 1e+06. Try again: "
                "<normal>");
}

TEST(QuestionsEnd, EndOfInputEndsTheQuestion) {
  ConsoleStreams console;
  resetConsole(console, "0\n");
  // The 0 is rejected and no second line follows. The call gives up with std::nullopt, and the
  // output stops after the message, without the change back to <normal>.
  EXPECT_EQ(askPositiveWhole("NUMBER OF COLUMNS", console.in, console.out), std::nullopt);
  EXPECT_EQ(console.out.str(),
            kRejected + "NUMBER OF COLUMNS must be a POSITIVE number. Try again: ");
}

}  // namespace
