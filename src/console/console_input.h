// SPDX-License-Identifier: MIT
// Validated console input: reading a number with retry, and the four
// questions that keep asking until a value meets their rule.
//
// Each returns nothing once standard input has ended; the run ends then.
// The caller writes the question; these write only their rejection messages.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "console/colours.h"

// Opens every rejection message: the bell, a tab and a space.
inline constexpr std::string_view kAlertPrefix = "\a\t ";

// One number; unreadable input is answered with a message and read again.
std::optional<double> readNumber(std::istream& in, std::ostream& out);

// A whole number of at least 1.
std::optional<int> askPositiveWhole(std::string_view label, std::istream& in, std::ostream& out);

// A number above 0.
std::optional<double> askPositive(std::string_view label, std::istream& in, std::ostream& out);

// A number not above `maximum`.
std::optional<double> askNotAbove(std::string_view label, double maximum, std::istream& in,
                                  std::ostream& out);

// A whole number from 1 to `columns`.
std::optional<int> askPerLine(std::string_view label, int columns, std::istream& in,
                              std::ostream& out);
