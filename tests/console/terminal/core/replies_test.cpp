// SPDX-License-Identifier: MIT
#include "console/terminal/core/replies.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal/core/decoded_input.h"

namespace {

const std::string kForeground = "\x1b]10;rgb:0000/0000/0000\x1b\\";
const std::string kBackground = "\x1b]11;rgb:ffff/ffff/dddd\a";
const std::string kAttributes = "\x1b[?64;1;2;6;22c";

INSTANTIATE_TEST_SUITE_P(
    Replies, TerminalInputTest,
    testing::Values(
        Case{"BothColoursAndAttributes", kForeground + kBackground + kAttributes,
             "<10=rgb:0000/0000/0000><11=rgb:ffff/ffff/dddd><da>"},
        Case{"AnswersAroundReplies", "8\n" + kForeground + "10" + kBackground + "0\n" + kAttributes,
             "8<enter><10=rgb:0000/0000/0000>10<11=rgb:ffff/ffff/dddd>0<enter><da>"},
        Case{"SecondaryAttributes", "\x1b[>41;354;0c5", "5"},
        Case{"AttributesWithoutQuestionMarkAreNoKey", "\x1b[62c", ""},
        Case{"EightBitForms",
             "\x9b?62;22c\x9d"
             "10;rgb:1/2/3\x9c"
             "7",
             "<da><10=rgb:1/2/3>7"},
        // A colour that is no colour value is dropped with its reply.
        Case{"ColourWithSpaceDropped", "\x1b]11;a b\a1", "1"},
        Case{"OverLongColourDropped", "\x1b]11;" + std::string(65, 'a') + "\a1", "1"},
        Case{"CursorColour", "\x1b]12;rgb:0/0/0\a", "<12=rgb:0/0/0>"},
        Case{"FractionalIntensities", "\x1b]10;rgbi:0.5/0.25/1.0\a", "<10=rgbi:0.5/0.25/1.0>"},
        // The window title, where it is one: printable, whole characters,
        // bounded; an empty one, as terminals that hide it send, reported
        // as empty.
        Case{"Title", "\x1b]lshell: ~/d\xc3\xa9j\xc3\xa0\x1b\\",
             "<title=shell: ~/d\xc3\xa9j\xc3\xa0>"},
        Case{"TitleEndedByEightBitSt",
             "\x1b]lsh\x9c"
             "1",
             "<title=sh>1"},
        Case{"EmptyTitleReportedEmpty", "\x1b]l\x1b\\1", "<title=>1"},
        Case{"TitleWithControlDropped", "\x1b]la\tb\x1b\\1", "1"},
        Case{"TitleWithC1CharacterDropped", "\x1b]la\xc2\x85\x1b\\1", "1"},
        Case{"TitleWithBrokenUtf8Dropped", "\x1b]la\xc3\x1b\\1", "1"},
        Case{"OverLongTitleDropped", "\x1b]l" + std::string(121, 'a') + "\x1b\\1", "1"},
        // Broken and unknown control strings: up to the terminator, a line
        // end, CAN or SUB, another sequence, or their bounded length.
        Case{"StringsOfEveryKind", "\x1bP1$r0m\x1b\\\x1bX1\x1b\\\x1b^2\x1b\\\x1b_3\x1b\\4", "4"},
        Case{"StringCutByLineEnd", "\x1b]10;rgb:00\n", "<enter>"},
        Case{"StringCutByCancel",
             "\x1b]10;rgb:00\x18"
             "5",
             "5"},
        Case{"StringCutByAnotherSequence", "\x1b]10;rgb:00" + kBackground,
             "<11=rgb:ffff/ffff/dddd>"},
        // Longer than any reply: read to its end, or to where it stopped,
        // and never typed.
        Case{"OverLongString", "\x1bP" + std::string(kLongestString, 'x') + "9\x1b\\8", "8"},
        Case{"OverLongStringUnended", "\x1b]" + std::string(5 * kLongestString, 'x') + "9", ""},
        Case{"OverLongStringToALineEnd", "\x1b]" + std::string(5 * kLongestString, 'x') + "\n7",
             "<enter>7"},
        // Inside a string, a UTF-8 character's bytes are no C1 controls.
        Case{"Utf8InsideString", "\x1b]2;\xc5\x9c\xe2\x80\x9d\a3", "3"},
        // Begun by ESC, a string holds C1 bytes up to its terminator, the
        // edges of their range too: none of it is typed, and a colour or a
        // title that holds one is none.
        Case{"C1InsideString", "\x1b]2;x\x9b?1c\x1b\\5", "5"},
        Case{"C1EdgesInsideString",
             "\x1b]2;\x7f\x80"
             "5\x1b\\"
             "6\x1b]2;\xa0\x9f\a"
             "7",
             "67"},
        Case{"ColourWithC1Dropped", "\x1b]11;rgb:00\x80/00\x9f/00\x1b\\8", "8"},
        Case{"TitleInWindows1252Dropped", "\x1b]l\x93quoted\x94 \x80 5\x1b\\8", "8"},
        // Begun by an 8-bit control, a string is cut by another C1 control,
        // and typed, as on a pipe.
        Case{"C1CutsEightBitString",
             "\x9d"
             "2;x\x9b?1c",
             "\x9d"
             "2;x<da>"},
        // An 8-bit sequence that is no whole reply is typed, as on a pipe;
        // one longer than any reply is not.
        Case{"EightBitCutByLineEnd",
             "\x90"
             "50\n\x9d"
             "90\n\x9b"
             "90\n",
             "\x90"
             "50<enter>\x9d"
             "90<enter>\x9b"
             "90<enter>"},
        Case{"EightBitUnended",
             "\x90"
             "5",
             "\x90"
             "5"},
        Case{"EightBitKeyForms",
             "\x9b"
             "A\x8f"
             "5",
             "\x9b"
             "A\x8f"
             "5"},
        Case{"EightBitCursorReport",
             "\x9b"
             "3;4R",
             "<at 3,4>"},
        Case{"EightBitOverLong", "\x90" + std::string(kLongestString + 1, '1') + "\n", "<enter>"},
        Case{"EscapeBeforeAttributes", "\x1b" + kAttributes, "<esc><da>"},
        Case{"CsiOutsideGrammarDropped", "\x1b[12\n", "<enter>"},
        Case{"CursorReport", "\x1b[12;40R\x1b[5R", "<at 12,40>"},
        Case{"UnknownKeysDropped", "\x1b[21~\x1bO2P\x1b[200~x\x1b[Z\x1b[[F\x1bOu", "x"},
        Case{"OverLongCsiReadToItsEnd", "\x1b[" + std::string(300, '1') + "A2", "2"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The characters a colour value may hold, on both sides of each edge of
// the accepted set in ASCII: the letters, the digits and ':' '/' '#' '.'
// ','; each is tried alone, inside a value, and as a reply.
struct ColourCharacter {
  char c;
  bool accepted;
};

class ColourCharacterTest : public testing::TestWithParam<ColourCharacter> {};

TEST_P(ColourCharacterTest, AcceptedOnlyInsideTheSet) {
  const ColourCharacter& c = GetParam();
  const std::string value = std::string("rgb:1") + c.c + "2/3/4";
  EXPECT_EQ(isColourValue(std::string(1, c.c)), c.accepted);
  EXPECT_EQ(isColourValue(value), c.accepted);
  const std::string reply = "\x1b]10;" + value + "\x1b\\" + "\x1b]11;" + value + "\a";
  EXPECT_EQ(decodeWhole(reply), c.accepted ? "<10=" + value + "><11=" + value + ">" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ColourCharacterTest,
    testing::Values(
        ColourCharacter{' ', false}, ColourCharacter{'"', false}, ColourCharacter{'#', true},
        ColourCharacter{'$', false}, ColourCharacter{'+', false}, ColourCharacter{',', true},
        ColourCharacter{'-', false}, ColourCharacter{'.', true}, ColourCharacter{'/', true},
        ColourCharacter{'0', true}, ColourCharacter{'9', true}, ColourCharacter{':', true},
        ColourCharacter{';', false}, ColourCharacter{'<', false}, ColourCharacter{'=', false},
        ColourCharacter{'>', false}, ColourCharacter{'?', false}, ColourCharacter{'@', false},
        ColourCharacter{'A', true}, ColourCharacter{'Z', true}, ColourCharacter{'[', false},
        ColourCharacter{'\\', false}, ColourCharacter{']', false}, ColourCharacter{'^', false},
        ColourCharacter{'_', false}, ColourCharacter{'`', false}, ColourCharacter{'a', true},
        ColourCharacter{'z', true}, ColourCharacter{'{', false}, ColourCharacter{'|', false},
        ColourCharacter{'}', false}, ColourCharacter{'~', false}, ColourCharacter{'\x7f', false},
        ColourCharacter{'\x01', false}, ColourCharacter{'\xc3', false}),
    [](const testing::TestParamInfo<ColourCharacter>& info) {
      return "Char" + std::to_string(static_cast<unsigned char>(info.param.c));
    });

TEST(TerminalInput, ColourValuesUpToTheLongestAccepted) {
  // 64 characters are a colour, whole; 65 are none.
  const std::string longest =
      "rgb:" + std::string(20, '1') + "/" + std::string(19, '2') + "/" + std::string(19, '3');
  ASSERT_EQ(longest.size(), 64u);
  EXPECT_TRUE(isColourValue(longest));
  EXPECT_FALSE(isColourValue(longest + "3"));
  EXPECT_FALSE(isColourValue(""));
  for (const char* terminator : {"\a", "\x1b\\", "\x9c"}) {
    EXPECT_EQ(decodeWhole("\x1b]11;" + longest + terminator), "<11=" + longest + ">");
    EXPECT_EQ(decodeByteByByte("\x1b]10;" + longest + terminator), "<10=" + longest + ">");
    EXPECT_EQ(decodeWhole("\x1b]11;" + longest + "3" + terminator + "5"), "5");
  }
}

}  // namespace
