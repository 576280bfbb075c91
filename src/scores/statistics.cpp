#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "scores/score_array.h"

namespace {

int indexOfHighest(const ScoreArray& scores, int size) {
  int best = 0;
  for (int i = 1; i < size; ++i) {
    if (scores[i] > scores[best]) {
      best = i;
    }
  }
  return best;
}

int indexOfLowest(const ScoreArray& scores, int size) {
  int best = 0;
  for (int i = 1; i < size; ++i) {
    if (scores[i] < scores[best]) {
      best = i;
    }
  }
  return best;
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

}  // namespace

void printStatistics(const ScoreArray& scores, int size, std::ostream& out) {
  out << std::showpoint << std::right << std::fixed << std::setprecision(2);

  double sum = 0;
  for (int i = 0; i < size; ++i) {
    sum += scores[i];
  }
  const double highest = scores[indexOfHighest(scores, size)];
  const double lowest = scores[indexOfLowest(scores, size)];
  const double average =
      std::isinf(sum) ? meanOfHugeScores(scores, size, highest) : sum / static_cast<double>(size);

  out << "\t*** The highest score is: " << std::setw(7) << highest << std::endl;
  out << "\t*** The lowest  score is: " << std::setw(7) << lowest << std::endl;
  out << "\t*** The average score is: " << std::setw(7) << average;
  out.clear();
}
