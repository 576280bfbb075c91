// SPDX-License-Identifier: MIT
// Writing to standard output: fixed texts, integers, and floating-point
// numbers in the stream's current format (its notation, precision, show
// point, adjustment and field width, which, as for operator<<, is reset to 0
// afterwards). Each goes straight into the stream's buffer, with no locale
// machinery; a failed write sets the stream's badbit.
#pragma once

#include <iosfwd>
#include <string_view>

// `text` as it is, in one write.
void writeText(std::ostream& out, std::string_view text);

// A plain decimal integer, whatever the stream's format.
void writeInteger(std::ostream& out, long value);

// The same characters as `out << value`, faster for the formats the program
// uses (fixed, and general without show point).
void writeNumber(std::ostream& out, double value);
