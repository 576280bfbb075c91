// SPDX-License-Identifier: MIT
#include "console/terminal/core/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/core/decoded_input.h"

namespace {

// Each row pairs raw bytes with the text `describe` makes of their events, decoded with the
// characters a new decoder starts with: 0x15 kills, 0x17 erases a word and 0x04 ends the file.
// After 0x16 the next byte is plain text, so "\x16\x04" gives 0x04 itself and not <eof>. The
// control characters are given with a length, as the string would otherwise end at its leading
// zero byte. Literals are split before a digit that a hex escape would take in. The last argument
// turns a row's name into its test's name, so names must be unique and without spaces.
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

TEST(TerminalInput, TheTerminalsCharactersAreItsOwn) {
  // stty erase '#' kill '@' eof undef: those bytes edit, Ctrl+U and
  // Ctrl+D are no keys.
  InputDecoder decoder;
  decoder.chars.erase = '#';
  decoder.chars.kill = '@';
  // Zero leaves the key without a character, so 0x04 comes out as an ordinary control. 0x15 does
  // too, because '@' has taken its place as the kill character.
  decoder.chars.endOfFile = 0;
  std::vector<InputEvent> events;
  decodeInput(decoder, std::string("#@\x15\x04", 4), events);
  EXPECT_EQ(describe(events), "<bs><kill><ctl><ctl>");
}

}  // namespace
