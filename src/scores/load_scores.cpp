// SPDX-License-Identifier: MIT
#include <ostream>

#include "console/console_input.h"
#include "console/number_format.h"
#include "scores/score_array.h"

std::optional<int> loadScores(std::string_view prompt, std::string_view label, ScoreArray& scores,
                              double maxScore, std::istream& in, std::ostream& out) {
  int taken = 0;
  double last = 0;
  while (!(last < 0)) {
    writeText(out, "Enter ");
    writeText(out, prompt);
    writeInteger(out, taken + 1);
    writeText(out, ": ");
    const std::optional<double> answer = askNotAbove(label, maxScore, in, out);
    if (!answer) {
      return std::nullopt;
    }
    last = *answer;
    scores[taken] = last;
    ++taken;
    if (taken == kPhysicalSize) {
      break;
    }
  }
  if (last < 0) {
    return taken - 1;
  }
  writeText(out, "Array FULL! Cannot accept any more input.\n");
  return kPhysicalSize;
}
