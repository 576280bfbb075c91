// SPDX-License-Identifier: MIT
#include "console/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  // Becomes the last part of the test's name, so it must be unique here and hold only letters,
  // digits or underscores.
  const char* name;
  std::string bytes;
  std::string foreground;
  std::string background;
  bool deviceAttributes;
  // What is left of the bytes, in their order, once the replies are taken out.
  std::string typedAhead;
};

class TerminalRepliesTest : public testing::TestWithParam<Case> {};

TEST_P(TerminalRepliesTest, SplitsRepliesFromTypedAnswers) {
  const Case& c = GetParam();
  const TerminalReplies replies = parseTerminalReplies(c.bytes);
  EXPECT_EQ(replies.foreground, c.foreground);
  EXPECT_EQ(replies.background, c.background);
  EXPECT_EQ(replies.deviceAttributes, c.deviceAttributes);
  EXPECT_EQ(replies.typedAhead, c.typedAhead);
  // The separate check for attributes must agree with the full parse on every case, including
  // those where the reply is unfinished, lacks its question mark or follows other input.
  EXPECT_EQ(holdsDeviceAttributes(c.bytes), c.deviceAttributes);
}

const std::string kForeground = "\x1b]10;rgb:0000/0000/0000\x1b\\";
// Ends with BEL where the foreground reply ends with ESC and a backslash, so cases that use both
// cover both terminators.
const std::string kBackground = "\x1b]11;rgb:ffff/ffff/dddd\a";
const std::string kAttributes = "\x1b[?64;1;2;6;22c";

// Typed pieces join up across the replies between them: 8 and a line end, then 10, then 0 and a
// line end come out as "8\n100\n". A refused colour goes one of two ways. With a space or 65
// characters in its value, the whole reply vanishes; with an escape sequence inside, all its bytes
// stay in typedAhead, as do those of an unfinished reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, TerminalRepliesTest,
    testing::Values(
        Case{"BothColoursAndAttributes", kForeground + kBackground + kAttributes,
             "rgb:0000/0000/0000", "rgb:ffff/ffff/dddd", true, ""},
        Case{"AttributesOnly", "\x1b[?1;2c", "", "", true, ""},
        Case{"Nothing", "", "", "", false, ""},
        Case{"AnswersAroundReplies", "8\n" + kForeground + "10" + kBackground + "0\n" + kAttributes,
             "rgb:0000/0000/0000", "rgb:ffff/ffff/dddd", true, "8\n100\n"},
        Case{"AnswersAfterAttributes", kAttributes + "5\n", "", "", true, "5\n"},
        // A reply cut off by the wait is not a colour; its bytes are not lost.
        Case{"UnfinishedColour", "\x1b]10;rgb:00", "", "", false, "\x1b]10;rgb:00"},
        // Only colour values are kept: they are sent back later.
        Case{"ColourWithEscapesRefused", "\x1b]10;rgb:1/2/3\x1b[2J\a" + kAttributes, "", "", true,
             "\x1b]10;rgb:1/2/3\x1b[2J\a"},
        Case{"ColourWithSpaceRefused", "\x1b]11;a b\a", "", "", false, ""},
        Case{"OverLongColourRefused", "\x1b]11;" + std::string(65, 'a') + "\a", "", "", false, ""},
        Case{"OtherSequencesAreTyped", "\x1b[A\x1b]12;x\a", "", "", false, "\x1b[A\x1b]12;x\a"},
        // Intensities between 0 and 1 are colours as well.
        Case{"FractionalIntensities", "\x1b]10;rgbi:0.5/0.25/1.0\a\x1b]11;rgbi:1/1/0.75\a",
             "rgbi:0.5/0.25/1.0", "rgbi:1/1/0.75", false, ""},
        // An Escape key pressed right before the reply.
        Case{"EscapeTypedJustBeforeAttributes", "\x1b" + kAttributes, "", "", true, "\x1b"},
        Case{"NotAttributesWithoutQuestionMark", "\x1b[62c", "", "", false, "\x1b[62c"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
