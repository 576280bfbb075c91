// SPDX-License-Identifier: MIT
#include <cstring>
#include <ostream>

#include "console/console_input.h"
#include "console/number_format.h"
#include "scores/score_array.h"

std::optional<int> loadScores(std::string_view prompt, std::string_view label, ScoreArray& scores,
                              double maxScore, std::istream& in, std::ostream& out) {
  // "Enter " and the prompt, joined once for all the questions, so that each
  // costs one text less; a prompt too long for that is written in two.
  constexpr std::string_view kEnter = "Enter ";
  char joined[64];
  std::string_view opening = kEnter;
  std::string_view rest = prompt;
  if (prompt.size() <= sizeof joined - kEnter.size()) {
    std::memcpy(joined, kEnter.data(), kEnter.size());
    std::memcpy(joined + kEnter.size(), prompt.data(), prompt.size());
    opening = std::string_view(joined, kEnter.size() + prompt.size());
    rest = {};
  }
  int taken = 0;
  double last = 0;
  while (!(last < 0)) {
    writeText(out, opening);
    if (!rest.empty()) {
      writeText(out, rest);
    }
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
