// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "scores/score_array.h"
#include "scores/score_arrays.h"

namespace {

std::string report(const std::string& highest, const std::string& lowest,
                   const std::string& average) {
  return "\t*** The highest score is: " + highest + "\n\t*** The lowest  score is: " + lowest +
         "\n\t*** The average score is: " + average;
}

struct Case {
  const char* name;
  std::vector<double> values;
  int size;
  std::string written;
};

class PrintStatistics : public testing::TestWithParam<Case> {};

TEST_P(PrintStatistics, WritesHighestLowestAverage) {
  const Case& c = GetParam();
  std::ostringstream out;
  printStatistics(arrayOf(c.values), c.size, out);
  EXPECT_EQ(out.str(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PrintStatistics,
    testing::Values(
        Case{"ThreeScores", {90, 80.5, 100}, 3, report(" 100.00", "  80.50", "  90.17")},
        Case{"SingleScore", {42}, 1, report("  42.00", "  42.00", "  42.00")},
        Case{"OnlyTheLogicalSize", {5, 7, 1000}, 2, report("   7.00", "   5.00", "   6.00")},
        // Earliest wins among equal extremes: minus zero and zero compare equal.
        Case{"MinusZeroFirst", {-0.0, 0.0}, 2, report("  -0.00", "  -0.00", "   0.00")},
        Case{"ZeroFirst", {0.0, -0.0}, 2, report("   0.00", "   0.00", "   0.00")},
        Case{"WideValuesWrittenWhole",
             {123456.5},
             1,
             report("123456.50", "123456.50", "123456.50")}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Scores near the largest double: the plain sum overflows, the mean must not.
TEST(PrintStatisticsHuge, AverageStaysFinite) {
  const double big = std::numeric_limits<double>::max();
  for (int size : {2, 3, 30}) {
    ScoreArray scores{};
    scores.fill(big);
    std::ostringstream out;
    printStatistics(scores, size, out);
    std::ostringstream expected;
    expected << std::fixed << std::setprecision(2) << big;
    const std::string text = out.str();
    const std::string averageLine = "\t*** The average score is: ";
    EXPECT_EQ(text.substr(text.rfind(averageLine) + averageLine.size()), expected.str())
        << "size " << size;
  }

  ScoreArray mixed = arrayOf({big, big / 2, 0});
  std::ostringstream out;
  printStatistics(mixed, 3, out);
  std::ostringstream expected;
  expected << std::fixed << std::setprecision(2) << big / 2;
  EXPECT_NE(out.str().find("average score is: " + expected.str()), std::string::npos);
}

// More huge scores than any scale below the array's size keeps finite, next
// to zeros placed first, last or between them. Each score is a whole number
// of units of 2^1019 (16 to 31 units, near the largest double), so the sum
// in units is exact and the mean, rounded once, is the double nearest to
// units / size, scaled back.
TEST(PrintStatisticsHuge, ManyHugeScoresNextToZeros) {
  enum class Zeros { first, last, between };
  for (int size = 17; size <= kPhysicalSize; ++size) {
    for (int huge = 17; huge <= size; ++huge) {
      for (Zeros zeros : {Zeros::first, Zeros::last, Zeros::between}) {
        std::vector<double> values;
        int units = 0;
        int placed = 0;
        for (int i = 0; i < size; ++i) {
          const int left = size - i;
          const int zerosLeft = (size - huge) - (i - placed);
          const bool isZero = zeros == Zeros::first  ? zerosLeft > 0
                              : zeros == Zeros::last ? left <= zerosLeft
                                                     : zerosLeft > 0 && i % 2 == 1;
          if (isZero || huge - placed == 0) {
            values.push_back(0);
            continue;
          }
          const int unit = 31 - (placed * 7) % 16;
          units += unit;
          ++placed;
          values.push_back(std::ldexp(unit, 1019));
        }
        ASSERT_EQ(placed, huge);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(size));
        std::ostringstream out;
        printStatistics(arrayOf(values), size, out);
        std::ostringstream average;
        average << std::fixed << std::setprecision(2)
                << std::ldexp(static_cast<double>(units) / size, 1019);
        const std::string text = out.str();
        const std::string averageLine = "\t*** The average score is: ";
        ASSERT_EQ(text.substr(text.rfind(averageLine) + averageLine.size()), average.str())
            << huge << " huge scores of " << size << ", zeros " << static_cast<int>(zeros);
      }
    }
  }
}

// Scores so large that their plain sum overflows, unlike one another, as
// loadScores leaves them: the sentinel in the slot after the last score, and
// older scores in the slots past it. Each sum overflows; each mean is exact.
struct HugeCase {
  const char* name;
  std::vector<double> slots;
  int size;
  double average;
};

class PrintStatisticsHugeMixed : public testing::TestWithParam<HugeCase> {};

TEST_P(PrintStatisticsHugeMixed, AverageOfTheLogicalSizeOnly) {
  const HugeCase& c = GetParam();
  std::ostringstream out;
  printStatistics(arrayOf(c.slots), c.size, out);
  std::ostringstream average;
  average << std::fixed << std::setprecision(2) << c.average;
  const std::string text = out.str();
  const std::string averageLine = "\t*** The average score is: ";
  EXPECT_EQ(text.substr(text.rfind(averageLine) + averageLine.size()), average.str());
}

const double kHuge = std::ldexp(1.0, 1023);
const double kLargest = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Means, PrintStatisticsHugeMixed,
    testing::Values(
        HugeCase{"ThreeAndAQuarter", {kHuge, kHuge, kHuge, kHuge / 4}, 4, kHuge / 16 * 13},
        HugeCase{"SmallScoresAmongHuge",
                 {kHuge, kHuge, kHuge, 0, 0, 0, 0, kHuge / 2},
                 8,
                 kHuge / 16 * 7},
        HugeCase{"TinyScoresVanish", {kHuge, kHuge, 1, 1}, 4, kHuge / 2},
        HugeCase{"HugeNegativeSentinelAfter",
                 {kHuge, kHuge, kHuge / 2, kHuge / 2, -kLargest},
                 4,
                 kHuge / 4 * 3},
        HugeCase{"LargerScoresPastTheSize",
                 {kHuge, kHuge, kHuge / 2, kHuge / 2, kLargest, kLargest},
                 4,
                 kHuge / 4 * 3},
        HugeCase{"HugeSentinelThenOlderScores",
                 {kHuge, kHuge, kHuge, kHuge / 2, -kLargest, kLargest},
                 4,
                 kHuge / 8 * 7},
        // Rounding of the scaled sum would put this mean a unit above the
        // scores themselves.
        HugeCase{"NeverAboveTheHighest", std::vector<double>(6, 1.7e308), 6, 1.7e308}),
    [](const testing::TestParamInfo<HugeCase>& info) { return info.param.name; });

TEST(PrintStatisticsState, LeavesTwoDecimalsInForce) {
  std::ostringstream out;
  printStatistics(arrayOf({1}), 1, out);
  out.str("");
  out << std::noshowpoint << 100.0;
  EXPECT_EQ(out.str(), "100.00");
}

}  // namespace
