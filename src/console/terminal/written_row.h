// SPDX-License-Identifier: MIT
// What the program has written on the terminal's current row since its
// last line end: the question that the next answer follows, and the text
// whose cells a mode's colours fill to the window's edge. One copy, kept
// only where the terminal is edited or painted; plain text, the same on
// every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most of a row kept.
inline constexpr std::size_t kLongestRow = 4096;

// The program wrote `text`: a line end in it starts the row again.
void rowWritten(std::string_view text);

// An answer's part left on the row, as it is shown.
void rowAppend(std::string_view shown);

// The row ended: the next text starts a new one.
void rowEnded();

const std::string& rowText();
