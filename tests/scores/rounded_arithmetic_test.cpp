// SPDX-License-Identifier: MIT
#include "scores/rounded_arithmetic.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Here the unit's own double arithmetic, rounded once, is the reference.
// Where it keeps excess precision it is none.
bool hardwareRoundsOnce() {
  return FLT_EVAL_METHOD == 0;
}

const double kLargest = std::numeric_limits<double>::max();
const double kLeast = std::numeric_limits<double>::denorm_min();
const double kInfinity = std::numeric_limits<double>::infinity();

struct SumCase {
  double a;
  double b;
  double sum;
};

TEST(RoundedSum, Edges) {
  const SumCase cases[] = {
      {0.0, 0.0, 0.0},
      {-0.0, -0.0, -0.0},
      {0.0, -0.0, 0.0},
      {-0.0, 0.0, 0.0},
      {-0.0, 5.0, 5.0},
      {5.0, -0.0, 5.0},
      {kInfinity, 1.0, kInfinity},
      {1.0, kInfinity, kInfinity},
      {kLargest, kLargest, kInfinity},
      // Half the largest double's last place: a tie, to the even neighbour,
      // which is past the largest.
      {kLargest, std::ldexp(1.0, 970), kInfinity},
      {kLargest, std::ldexp(1.0, 969), kLargest},
      {kLeast, kLeast, 2 * kLeast},
      {DBL_MIN - kLeast, kLeast, DBL_MIN},
      {1.0, kLeast, 1.0},
      // Just past the midpoint of 1 and the next double: rounded to 64 bits
      // first it would be the midpoint, and the tie would give 1.
      {1.0, std::ldexp(1.0, -53) + std::ldexp(1.0, -64), 1.0 + DBL_EPSILON},
      // Just short of the midpoint of 1 + 2^-52 and the next: rounded to 64
      // bits first it would be the midpoint, and the tie would go up.
      {1.0 + DBL_EPSILON, std::ldexp(1.0, -53) - std::ldexp(1.0, -65), 1.0 + DBL_EPSILON},
      {3.0, std::ldexp(1.0, -52), 3.0},  // a tie, to even
      {1.0, 1.0, 2.0},
      {std::ldexp(1.0, 53) - 1, 1.0, std::ldexp(1.0, 53)},
  };
  for (const SumCase& c : cases) {
    EXPECT_EQ(bitsOf(roundedSum(c.a, c.b)), bitsOf(c.sum)) << c.a << " + " << c.b;
  }
}

// A finite double of zero or above: a random exponent (subnormals and the
// largest included) and random significand bits.
double anyScore(std::mt19937_64& random) {
  const std::uint64_t biased = random() % 2047;
  const std::uint64_t fraction = random() & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t bits = biased << 52 | fraction;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// A double whose exponent is within `spread` of x's, so that their
// significands overlap or meet where the rounding happens.
double near(std::mt19937_64& random, double x, int spread) {
  const int exponent = std::ilogb(x) + static_cast<int>(random() % (2 * spread + 1)) - spread;
  const double significand = 1 + static_cast<double>(random() >> 12) * DBL_EPSILON;
  return std::ldexp(significand, exponent);
}

TEST(RoundedSum, MatchesDoubleArithmetic) {
  if (!hardwareRoundsOnce()) {
    GTEST_SKIP() << "this unit's double arithmetic keeps excess precision";
  }
  std::mt19937_64 random(1);
  for (int i = 0; i < 300000; ++i) {
    const double a = anyScore(random);
    const double b = i % 3 == 0 ? anyScore(random) : near(random, a, i % 3 == 1 ? 3 : 70);
    ASSERT_EQ(bitsOf(roundedSum(a, b)), bitsOf(a + b)) << std::hexfloat << a << " + " << b;
  }
}

struct QuotientCase {
  double x;
  int divisor;
  double quotient;
};

TEST(RoundedQuotient, Edges) {
  const QuotientCase cases[] = {
      {0.0, 3, 0.0},
      {-0.0, 3, -0.0},
      {kLargest, 1, kLargest},
      {kLargest, 1024, std::ldexp(kLargest, -10)},
      {kLeast, 2, 0.0},             // a tie, to even: zero
      {3 * kLeast, 2, 2 * kLeast},  // a tie, to even
      {5 * kLeast, 3, 2 * kLeast},
      {kLeast, 1, kLeast},
      {DBL_MIN, 2, DBL_MIN / 2},
      {1.0, 3, 1.0 / 3},
  };
  for (const QuotientCase& c : cases) {
    EXPECT_EQ(bitsOf(roundedQuotient(c.x, c.divisor)), bitsOf(c.quotient))
        << c.x << " / " << c.divisor;
  }
}

TEST(RoundedQuotient, MatchesDoubleArithmetic) {
  if (!hardwareRoundsOnce()) {
    GTEST_SKIP() << "this unit's double arithmetic keeps excess precision";
  }
  std::mt19937_64 random(1);
  for (int divisor : {1, 2, 3, 5, 7, 10, 29, 30, 31, 32, 1000, 1024}) {
    for (int i = 0; i < 20000; ++i) {
      const double x = anyScore(random);
      ASSERT_EQ(bitsOf(roundedQuotient(x, divisor)), bitsOf(x / divisor))
          << std::hexfloat << x << " / " << divisor;
    }
  }
}

}  // namespace
