// SPDX-License-Identifier: MIT
#include <cstring>
#include <ostream>

#include "console/console_input.h"
#include "console/number_format.h"
#include "scores/score_array.h"

std::optional<int> loadScores(std::string_view prompt, std::string_view label, ScoreArray& scores,
                              double maxScore, std::istream& in, std::ostream& out) {
  // Each question, "Enter ", the prompt, the number and ": ", goes out as
  // one text, from a block joined once; a prompt too long for the block is
  // written in parts.
  constexpr std::string_view kEnter = "Enter ";
  char joined[32] = {};
  const bool fits = kEnter.size() + prompt.size() <= sizeof joined;
  if (fits) {
    std::memcpy(joined, kEnter.data(), kEnter.size());
    std::memcpy(joined + kEnter.size(), prompt.data(), prompt.size());
  }
  int taken = 0;
  double last = 0;
  while (!(last < 0)) {
    if (fits) {
      writeNumberedText(out, joined, kEnter.size() + prompt.size(), taken + 1, ": ");
    } else {
      writeText(out, kEnter);
      writeText(out, prompt);
      writeInteger(out, taken + 1);
      writeText(out, ": ");
    }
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
