// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/standard_streams.h"
#include "console/terminal/terminal_fake.h"
#include "console_streams.h"

namespace {

// Checks that a number is taken from the start of a line, that unreadable text is rejected until a
// number comes, and that the end of input gives no number. A table pairs typed text with the
// result, the exact output and what stays unread. A longer script is then read from an ordinary
// stream and from StandardInput in reads of 1 to 16 bytes, and both must give the same numbers.
const std::string kInvalid = "    Invalid input. Please enter a number. Try again: ";

struct Case {
  const char* name;
  std::string typed;
  std::optional<double> result;
  std::string written;
  // Shows how far the discarding went: "12abc\n7\n" must leave "7\n", so the rest of the first
  // line is gone and the second is untouched.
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
  // Reads the stream's buffer directly and skips no white space, so a leftover line end counts
  // too.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(console.in), {}), c.leftUnread);
}

// The long rows count characters: of 100 x's, 80 go after the first rejection and 20 after the
// second, so 9 comes after two messages. After the number 1, 80 of the 85 y's go and five stay.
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

// Answers one after another through standard input's own buffer, whatever
// the size of each read: a short read after a longer one leaves the older
// bytes past its end, which must never be taken for input.
TEST(ReadNumberFromStandardInput, SuccessiveAnswersAsFromAnyStream) {
  // Eight numbers and one rejected line, "xyz"; the 90 nines are a single number, and the last one
  // has no line end.
  const std::string typed =
      "123456789012\n7\n-0.5 junk\nxyz\n3e2\n44\n" + std::string(90, '9') + "\n6\n1.25";
  ConsoleStreams console;
  resetConsole(console, typed);
  std::vector<double> expected;
  while (const std::optional<double> v = readNumber(console.in, console.out)) {
    expected.push_back(*v);
  }
  // Without this count, two streams that both gave nothing would compare equal and pass.
  ASSERT_EQ(expected.size(), 8u);
  for (long chunk = 1; chunk <= 16; ++chunk) {
    // Must come before the input and chunk size are set, as it overwrites the whole fake,
    // including what the last pass left in it.
    fakeDescriptors() = FakeDescriptors{};
    fakeDescriptors().input = typed;
    fakeDescriptors().readChunk = chunk;
    // Declared before the streams, which hold plain pointers to the buffers, so the buffers are
    // destroyed after them.
    auto inputBuffer = std::make_unique<StandardInput>();
    auto outputBuffer = std::make_unique<StandardOutput>();
    std::istream in(inputBuffer.get());
    std::ostream out(outputBuffer.get());
    std::vector<double> got;
    while (const std::optional<double> v = readNumber(in, out)) {
      got.push_back(*v);
    }
    EXPECT_EQ(got, expected) << "chunks of " << chunk;
  }
  fakeDescriptors() = FakeDescriptors{};
}

}  // namespace
