// SPDX-License-Identifier: MIT
#include <ostream>

#include "console/console_input.h"
#include "console/text_output.h"
#include "scores/score_array.h"

std::optional<int> loadScores(std::string_view prompt, std::string_view label, ScoreArray& scores,
                              double maxScore, std::istream& in, std::ostream& out) {
  // Each question, "Enter ", the prompt, the number and ": ", goes out as
  // one text, from a block joined once.
  const JoinedText question = joinText("Enter ", prompt);
  int taken = 0;
  double last = 0;
  while (!(last < 0)) {
    writeNumberedText(out, question, taken + 1, ": ");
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
