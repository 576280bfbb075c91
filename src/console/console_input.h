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
#include "console/number_scan.h"
#include "console/standard_streams.h"

// Opens every rejection message: the bell, a tab and a space.
inline constexpr std::string_view kAlertPrefix = "\a\t ";

// readNumber past its commonest case.
bool readNumberThroughStream(std::istream& in, std::ostream& out, double& value);

// One number; unreadable input is answered with a message and read again.
// False once standard input has ended. Inline for the commonest answer: a
// short number and its line feed, in standard input's buffer, taken at once
// as extractNumber and discardLine would take them. The value comes back
// alone: an optional made on two paths is copied as one block just after
// its two parts were written, and waits for them.
[[gnu::always_inline]] inline bool readNumber(std::istream& in, std::ostream& out, double& value) {
  if (StandardInput* const buffer = standardInputOf(in); buffer != nullptr && !out.bad()) {
    if (extractShortLine(*buffer, value)) {
      useNormalColours(out);
      return true;
    }
  }
  return readNumberThroughStream(in, out, value);
}

// The same, as an optional: nothing once standard input has ended.
inline std::optional<double> readNumber(std::istream& in, std::ostream& out) {
  double value;
  if (readNumber(in, out, value)) {
    return value;
  }
  return std::nullopt;
}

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
