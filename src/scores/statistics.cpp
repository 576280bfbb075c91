// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iomanip>
#include <ostream>

#include "console/number_format.h"
#include "console/standard_streams.h"
#include "console/text_output.h"
#include "scores/rounded_arithmetic.h"
#include "scores/score_array.h"

namespace {

// The sum and the quotient of doubles, each rounded once to a double, on
// every floating-point unit.
#if FLT_EVAL_METHOD == 0
double plus(double a, double b) {
  return a + b;
}
double dividedBy(double x, int divisor) {
  return x / divisor;
}
#else
// This unit keeps excess precision (the x87): it would round a double's sum
// to its registers' 64 bits and again to 53, and never overflow there.
double plus(double a, double b) {
  return roundedSum(a, b);
}
double dividedBy(double x, int divisor) {
  return roundedQuotient(x, divisor);
}
#endif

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
  constexpr int kScale = 32;  // more than kPhysicalSize
  double scaledSum = 0;
  for (int i = 0; i < size; ++i) {
    scaledSum = plus(scaledSum, dividedBy(scores[i], kScale));
  }
  // Scaling back by a power of two is exact, or past the largest double.
  return std::min(dividedBy(scaledSum, size) * kScale, highest);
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
    sum = plus(sum, scores[i]);
  }
  const double highest = earliestBest(scores, size, std::greater<double>());
  const double lowest = earliestBest(scores, size, std::less<double>());
  const double average =
      std::isinf(sum) ? meanOfHugeScores(scores, size, highest) : dividedBy(sum, size);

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
