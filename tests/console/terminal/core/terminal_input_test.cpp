// SPDX-License-Identifier: MIT
#include "console/terminal/core/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The events as one readable text: typed text as it is, keys and replies
// in angle brackets.
std::string describe(const std::vector<InputEvent>& events) {
  static const char* const kNames[] = {
      "",       "<enter>",  "<eof>",    "<bs>",  "<del>",    "<left>", "<right>",
      "<wl>",   "<wr>",     "<home>",   "<end>", "<up>",     "<down>", "<ins>",
      "<esc>",  "<kill>",   "<werase>", "",      "<da>",     "",       "",
      "<pgup>", "<pgdn>",   "<k<>",     "<k>>",  "<dw>",     "<yank>", "<swap>",
      "<cls>",  "<search>", "<cancel>", "<F>",   "<forget>", "<ctl>"};
  std::string text;
  for (const InputEvent& event : events) {
    if (event.kind == InputKind::text) {
      text += event.text;
    } else if (event.kind == InputKind::cursorReport) {
      text += "<at " + std::to_string(event.which) + "," + std::to_string(event.column) + ">";
    } else if (event.kind == InputKind::colourReport) {
      text += "<" + std::to_string(event.which) + "=" + event.text + ">";
    } else if (event.kind == InputKind::function) {
      text += "<F" + std::to_string(event.which) + ">";
    } else if (event.kind == InputKind::titleReport) {
      text += "<title=" + event.text + ">";
    } else {
      text += kNames[static_cast<int>(event.kind)];
    }
  }
  return text;
}

std::string decodeWhole(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decodeInput(decoder, bytes, events);
  decodeEscapeAlone(decoder, events);
  return describe(events);
}

std::string decodeByteByByte(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  for (char c : bytes) {
    decodeInput(decoder, std::string(1, c), events);
  }
  decodeEscapeAlone(decoder, events);
  return describe(events);
}

struct Case {
  const char* name;
  std::string bytes;
  std::string decoded;
};

class TerminalInputTest : public testing::TestWithParam<Case> {};

// However the bytes are split over reads, they decode the same.
TEST_P(TerminalInputTest, DecodesWholeAndSplit) {
  const Case& c = GetParam();
  EXPECT_EQ(decodeWhole(c.bytes), c.decoded);
  EXPECT_EQ(decodeByteByByte(c.bytes), c.decoded);
}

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
        Case{"C1CutsString", "\x1b]2;x\x9b?1c", "<da>"},
        // Both edges of the C1 range: DEL and 0xA0 stay in the string,
        // 0x80 cuts it and is typed, and 0x9F cuts it too, starting an APC
        // of its own.
        Case{"C1EdgesCutString",
             "\x1b]2;\x7f\x80"
             "5\x1b]2;\xa0\x9f\a"
             "6\x1b\\"
             "7",
             "\x80"
             "57"},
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

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalInputTest,
    testing::Values(
        Case{"Arrows", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD", "<up><down><right><left><up><left>"},
        Case{"HomeAndEndInEveryForm", "\x1b[H\x1b[1~\x1bOH\x1b[7~\x1b[F\x1b[4~\x1bOF\x1b[8~",
             "<home><home><home><home><end><end><end><end>"},
        Case{"InsertDelete", "\x1b[2~\x1b[3~\x1b[3;5~", "<ins><del><del>"},
        Case{"WordMoves", "\x1b[1;5D\x1b[1;5C\x1bOd\x1bOc\x1b[1;3D", "<wl><wr><wl><wr><wl>"},
        Case{"ShiftedArrowIsArrow", "\x1b[1;2C", "<right>"},
        Case{"EraseCharacters", "\x7f\x08", "<bs><bs>"},
        Case{"TerminalsOwnCharacters", "\x15\x17\x04", "<kill><werase><eof>"},
        Case{"LiteralNext", "\x16\x04\x16\x1b", "\x04\x1b"},
        Case{"CarriageReturnAndLineFeed", "1\r2\n", "1<enter>2<enter>"},
        Case{"EscapeAlone", "\x1b", "<esc>"},
        Case{"EscapeThenKey", "\x1bx\x1b\x1b", "<esc>x<esc><esc>"},
        // A string's introducer with nothing after it: Alt+P, Alt+], ...
        Case{"AltKeysOfStringIntroducers", "\x1bP", "<esc>P"},
        Case{"StringStoppedAtAPause", "\x1b]10;rgb:1", ""},
        Case{"OtherControlCharactersAreNoText", std::string("\x00\t\x1a\x1c", 4),
             "<ctl><ctl><ctl><ctl>"},
        Case{"Utf8Characters", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
             "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        // Bytes that are no character are text of their own, C1 controls
        // outside a character too.
        Case{"BrokenUtf8",
             "\xe4\xb8"
             "1\xff\x85\x80",
             "\xe4\xb8"
             "1\xff\x85\x80"},
        Case{"OverlongAndSurrogateForms", "\xe0\x80\xed\xa0", "\xe0\x80\xed\xa0"}),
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

TEST(TerminalInput, TheTerminalsCharactersAreItsOwn) {
  // stty erase '#' kill '@' eof undef: those bytes edit, Ctrl+U and
  // Ctrl+D are no keys.
  InputDecoder decoder;
  decoder.chars.erase = '#';
  decoder.chars.kill = '@';
  decoder.chars.endOfFile = 0;
  std::vector<InputEvent> events;
  decodeInput(decoder, std::string("#@\x15\x04", 4), events);
  EXPECT_EQ(describe(events), "<bs><kill><ctl><ctl>");
}

TEST(TerminalInput, OnlyALoneEscapeWaits) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decodeInput(decoder, "\x1b", events);
  EXPECT_TRUE(awaitsEscapeEnd(decoder));
  decodeInput(decoder, "[", events);
  EXPECT_FALSE(awaitsEscapeEnd(decoder));
  decodeEscapeAlone(decoder, events);
  decodeInput(decoder, "D", events);
  EXPECT_EQ(describe(events), "<left>");
}

TEST(TerminalInput, APauseEndsAStringBegun) {
  // What follows the pause is typed, whatever string was begun before it.
  struct Pause {
    std::string before;
    std::string decoded;
  };
  const Pause pauses[] = {{"\x1bP", "<esc>P8<enter>"},
                          {"\x1b_", "<esc>_8<enter>"},
                          {"\x1bX", "<esc>X8<enter>"},
                          {"\x1b]", "<esc>]8<enter>"},
                          {"\x1b^", "<esc>^8<enter>"},
                          {"\x1bP1;2|", "8<enter>"},
                          {"\x90",
                           "\x90"
                           "8<enter>"},
                          {"\x1b]10;rgb:0\x1b", "<esc>8<enter>"},
                          {"\x9b"
                           "1;",
                           "\x9b"
                           "1;8<enter>"}};
  for (const Pause& pause : pauses) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decodeInput(decoder, pause.before, events);
    EXPECT_TRUE(awaitsEscapeEnd(decoder)) << describe(events);
    decodeEscapeAlone(decoder, events);
    EXPECT_FALSE(awaitsEscapeEnd(decoder));
    decodeInput(decoder, "8\n", events);
    EXPECT_EQ(describe(events), pause.decoded);
  }
}

}  // namespace
