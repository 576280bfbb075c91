// SPDX-License-Identifier: MIT
// The score array and its three operations: loading it from the console,
// writing it as a table, and writing its statistics.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string_view>

inline constexpr int kPhysicalSize = 30;

// Filled from slot 0; the logical size travels beside it.
using ScoreArray = std::array<double, kPhysicalSize>;

// Asks "Enter <prompt><n>: " for each score until a negative value (the
// sentinel, not stored in the count) or until the array is full. Returns
// the logical size, or nothing if standard input ended.
std::optional<int> loadScores(std::string_view prompt, std::string_view label, ScoreArray& scores,
                              double maxScore, std::istream& in, std::ostream& out);

// Writes the first `size` scores, `perLine` to a row, in fields of 11 with
// three decimals. Leaves that format in force on `out`.
void printScores(const ScoreArray& scores, int size, int perLine, std::ostream& out);

// Writes the highest, lowest and average of the first `size` scores, in
// fields of 7 with two decimals. Leaves that format in force on `out`.
void printStatistics(const ScoreArray& scores, int size, std::ostream& out);
