// SPDX-License-Identifier: MIT
// What the program has written on the terminal's current row since its
// last line end: the question that the next answer follows, and the text
// whose cells a mode's colours fill to the window's edge. One copy, kept
// only where the terminal is edited or painted; plain text, the same on
// every platform. A row that grows long (answers ended by end-of-file
// characters, the rejections after them) is cut to its end by the edited
// answer, which knows where its screen rows start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A row longer than this is cut to about half of it when an answer starts.
inline constexpr std::size_t kLongestRow = 8192;

// The program wrote `text`: a line end in it starts the row again.
void rowWritten(std::string_view text);

// An answer's part left on the row, as it is shown.
void rowAppend(std::string_view shown);

// The row's text is now `tail`: its end, from a screen row's start.
void rowKeep(std::string tail);

// The row ended: the next text starts a new one.
void rowEnded();

const std::string& rowText();
