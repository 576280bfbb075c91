// SPDX-License-Identifier: MIT
// Floating-point numbers written to an output stream in a format: the
// stream's own (its notation, precision, show point, adjustment and field
// width, which, as for operator<<, is reset to 0 afterwards), or fixed
// notation with the decimals and the field given, whatever the stream's.
// Each goes straight into the stream's buffer, with no locale machinery.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "console/fixed_notation.h"
#include "console/standard_streams.h"
// The texts and integers written around the numbers.
#include "console/text_output.h"

// The same characters as `out << value`, faster for the formats the program
// uses (fixed, and general without show point).
void writeNumber(std::ostream& out, double value);

// writeFixed past standard output's buffer: another stream, a full buffer,
// a number from 2^52 or not finite, a field wider than 16.
void writeFixedThroughBuffer(std::ostream& out, double value, int decimals, std::streamsize width);

// The characters `out << value` writes in fixed notation with `kDecimals`
// decimals (0 to 3; show point on, or off with none), right adjustment, a
// fill of spaces and a field of `width`, whatever the stream's own format,
// which stays as it is. Inline, so that a number that fits its field is
// written in place in standard output's buffer.
template <int kDecimals>
[[gnu::always_inline]] inline void writeFixed(std::ostream& out, double value,
                                              std::streamsize width) {
  if (StandardOutput* const standard = standardOutputOf(out)) {
    if (const std::size_t length = fixed_notation::writeFixedField<kDecimals>(
            [standard] { return standard->room(fixed_notation::kFieldRoom); }, value, width)) {
      standard->commit(length);
      return;
    }
  }
  writeFixedThroughBuffer(out, value, kDecimals, width);
}
