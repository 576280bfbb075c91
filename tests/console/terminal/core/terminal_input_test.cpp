// SPDX-License-Identifier: MIT
#include "console/terminal/core/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/core/decoded_input.h"

namespace {

// However the bytes are split over reads, they decode the same.
TEST_P(TerminalInputTest, DecodesWholeAndSplit) {
  const Case& c = GetParam();
  EXPECT_EQ(decodeWhole(c.bytes), c.decoded);
  EXPECT_EQ(decodeByteByByte(c.bytes), c.decoded);
}

TEST(TerminalInput, OnlyALoneEscapeWaits) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decodeInput(decoder, "\x1b", events);
  EXPECT_TRUE(awaitsEscapeEnd(decoder));
  decodeInput(decoder, "[", events);
  EXPECT_FALSE(awaitsEscapeEnd(decoder));
  // Here ESC and [ are held as the start of a sequence. Ending a lone Escape must leave them
  // alone, or the D that follows would be typed instead of completing the left arrow.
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
  // A bare two-byte opener turns into the Escape key and its character, so ESC P gives <esc>P.
  // Once a string begun by ESC has content, as in ESC P1;2|, it is dropped, but an ESC at its end
  // still counts as the key. Forms begun by an 8-bit control are typed as they came.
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
    // The events of all three calls gather in one vector, so the expected text holds what the
    // pause released and then the 8 and Enter.
    EXPECT_EQ(describe(events), pause.decoded);
  }
}

}  // namespace
