// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <ostream>

#include "console/number_format.h"
#include "console/standard_streams.h"
#include "scores/score_array.h"

namespace {

// The earliest of the best scores: a later one replaces it only when it
// strictly beats it.
template <typename Beats>
double earliestBest(const ScoreArray& scores, int size, Beats beats) {
  int best = 0;
  for (int i = 1; i < size; ++i) {
    if (beats(scores[i], scores[best])) {
      best = i;
    }
  }
  return scores[best];
}

// The mean when the plain sum overflows: the scores are scaled down by a
// power of two (exact for such large values) before they are added. The
// mean never exceeds the highest score, which keeps it finite.
double meanOfHugeScores(const ScoreArray& scores, int size, double highest) {
  constexpr double kScale = 32;  // more than kPhysicalSize
  double scaledSum = 0;
  for (int i = 0; i < size; ++i) {
    scaledSum += scores[i] / kScale;
  }
  return std::min(scaledSum / size * kScale, highest);
}

void writeStatistic(std::ostream& out, std::string_view heading, double value) {
  writeText(out, heading);
  writeFixed<2>(out, value, 7);
}

}  // namespace

void printStatistics(const ScoreArray& scores, int size, std::ostream& out) {
  out << std::showpoint << std::right << std::fixed << std::setprecision(2);

  double sum = 0;
  for (int i = 0; i < size; ++i) {
    sum += scores[i];
  }
  const double highest = earliestBest(scores, size, std::greater<double>());
  const double lowest = earliestBest(scores, size, std::less<double>());
  const double average =
      std::isinf(sum) ? meanOfHugeScores(scores, size, highest) : sum / static_cast<double>(size);

  // Each line end flushes standard output.
  writeStatistic(out, "\t*** The highest score is: ", highest);
  writeText(out, "\n");
  flushOutput(out);
  writeStatistic(out, "\t*** The lowest  score is: ", lowest);
  writeText(out, "\n");
  flushOutput(out);
  writeStatistic(out, "\t*** The average score is: ", average);
  out.clear();
}
