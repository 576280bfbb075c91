// SPDX-License-Identifier: MIT
#include <istream>
#include <ostream>

#include "console/console_input.h"
#include "console/input_chars.h"
#include "console/number_format.h"
#include "console/number_scan.h"

std::optional<double> readNumber(std::istream& in, std::ostream& out) {
  // The number and its line end at once, as extractNumber and discardLine
  // would take them.
  if (StandardInput* const buffer = standardInputOf(in); buffer != nullptr && !out.bad()) {
    if (const std::optional<double> value = extractShortLine(*buffer)) {
      useNormalColours(out);
      return value;
    }
  }
  Extraction extraction = extractNumber(in, out);
  while (!extraction.ok) {
    if (peekChar(in, out) == kEndOfInput) {
      return std::nullopt;
    }
    writeText(out, kAlertPrefix);
    useAlertColours(out);
    in.clear();
    discardLine(in, out);
    writeText(out, "    Invalid input. Please enter a number. Try again: ");
    extraction = extractNumber(in, out);
  }
  discardLine(in, out);
  useNormalColours(out);
  return extraction.value;
}
