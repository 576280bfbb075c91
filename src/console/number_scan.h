// SPDX-License-Identifier: MIT
// Extraction of one floating-point number from standard input, by the rules
// of formatted input: leading white space skipped, then an optional sign,
// digits with an optional decimal point and an optional exponent. It stops
// at the first character that cannot continue the number and leaves it
// unread. The same result on every standard library, and bounded memory on
// lines of any length.
#pragma once

#include <iosfwd>

#include "console/standard_streams.h"

struct Extraction {
  bool ok;       // a number was formed and is in range
  double value;  // the number when ok
};

Extraction extractNumber(std::istream& in, std::ostream& out);

// The commonest answer, straight from standard input's buffer: a number
// that extractNumber reads on its fastest path, and the line feed right
// after it, both consumed, the number in `value`. False, with nothing
// consumed, for any other input.
bool extractShortLine(StandardInput& buffer, double& value);
