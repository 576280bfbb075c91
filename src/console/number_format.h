// SPDX-License-Identifier: MIT
// Writing to standard output: fixed texts, integers, and floating-point
// numbers in the stream's current format (its notation, precision, show
// point, adjustment and field width, which, as for operator<<, is reset to 0
// afterwards). Each goes straight into the stream's buffer, with no locale
// machinery; a failed write sets the stream's badbit.
#pragma once

#include <iosfwd>
#include <string_view>

#include "console/standard_streams.h"

// `text` as it is, in one write, when it does not fit standard output's
// buffer or the stream is another.
void writeTextThroughStream(std::ostream& out, std::string_view text);

// `text` as it is, in one write. Inline, so that a fixed text is copied
// into standard output's buffer with no call.
[[gnu::always_inline]] inline void writeText(std::ostream& out, std::string_view text) {
  StandardOutput* const buffer = standardOutputOf(out);
  if (buffer == nullptr || !buffer->tryAppend(text.data(), text.size())) {
    writeTextThroughStream(out, text);
  }
}

// A plain decimal integer, whatever the stream's format.
void writeInteger(std::ostream& out, long value);

// The same characters as `out << value`, faster for the formats the program
// uses (fixed, and general without show point).
void writeNumber(std::ostream& out, double value);
