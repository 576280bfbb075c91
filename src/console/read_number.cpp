// SPDX-License-Identifier: MIT
#include <istream>
#include <ostream>

#include "console/console_input.h"
#include "console/input_chars.h"
#include "console/number_scan.h"
#include "console/text_output.h"

bool readNumberThroughStream(std::istream& in, std::ostream& out, double& value) {
  Extraction extraction = extractNumber(in, out);
  while (!extraction.ok) {
    // A failed extraction leaves the character that stopped it unread, so peeking tells the end of
    // input from a mistyped answer.
    if (peekChar(in, out) == kEndOfInput) {
      return false;
    }
    writeText(out, kAlertPrefix);
    useAlertColours(out);
    in.clear();
    // Without this the retry would meet the same unread character, as in "abc", and fail again.
    discardLine(in, out);
    writeText(out, "    Invalid input. Please enter a number. Try again: ");
    extraction = extractNumber(in, out);
  }
  discardLine(in, out);
  useNormalColours(out);
  value = extraction.value;
  return true;
}
