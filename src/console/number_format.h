// Writing floating-point numbers in standard output's current format: the
// stream's notation, precision, show point, adjustment and field width
// (which, as for operator<<, is reset to 0 afterwards).
#pragma once

#include <iosfwd>

// The same characters as `out << value`, faster for the formats the program
// uses (fixed, and general without show point).
void writeNumber(std::ostream& out, double value);
