// SPDX-License-Identifier: MIT
#include "console/text_output.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "console/standard_streams.h"
#include "console/terminal/terminal_fake.h"

namespace {

TEST(WriteInteger, WritesPlainDecimalsOnEveryStream) {
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::ostringstream other;
  std::string expected;
  for (long value : {0L, 7L, -1L, 30L, 2147483647L, -2147483648L, std::numeric_limits<long>::max(),
                     std::numeric_limits<long>::min()}) {
    for (std::ostream* out : {static_cast<std::ostream*>(&other), &standard}) {
      out->setf(std::ios::fixed | std::ios::showpoint | std::ios::showpos);
      writeInteger(*out, value);
      *out << '|';
    }
    expected += std::to_string(value) + '|';
  }
  standard.flush();
  EXPECT_EQ(other.str(), expected);
  EXPECT_EQ(fakeDescriptors().written, expected);
}

// A question's text and number, joined in standard output's buffer for the
// numbers below 100 and in parts for the others, come out the same on every
// stream.
TEST(WriteNumberedText, TextNumberAndTextOnEveryStream) {
  char block[32] = "Enter score for student #";
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::ostringstream other;
  std::string expected;
  for (long number : {0L, 1L, 9L, 10L, 30L, 99L, 100L, 12345L, -1L}) {
    for (std::ostream* out : {static_cast<std::ostream*>(&other), &standard}) {
      writeNumberedText(*out, block, 25, number, ": ");
      writeNumberedText(*out, block, 5, number, "");
    }
    expected +=
        "Enter score for student #" + std::to_string(number) + ": Enter" + std::to_string(number);
  }
  standard.flush();
  EXPECT_EQ(other.str(), expected);
  EXPECT_EQ(fakeDescriptors().written, expected);
}

// Joined texts a byte or two shorter and longer than the block that holds
// them come out whole, on every stream.
TEST(WriteNumberedText, JoinedTextsAroundTheBlocksSize) {
  constexpr std::size_t kBlock = sizeof JoinedText{}.block;
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::ostringstream other;
  std::string expected;
  for (std::size_t size = kBlock - 2; size <= kBlock + 2; ++size) {
    const std::string second(size - 6, 'p');
    const JoinedText joined = joinText("Enter ", second);
    for (std::ostream* out : {static_cast<std::ostream*>(&other), &standard}) {
      writeNumberedText(*out, joined, 7, ": ");
    }
    expected += "Enter " + second + "7: ";
  }
  standard.flush();
  EXPECT_EQ(other.str(), expected);
  EXPECT_EQ(fakeDescriptors().written, expected);
}

}  // namespace
