// SPDX-License-Identifier: MIT
#include "console/number_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/standard_streams.h"
#include "console/terminal/terminal_fake.h"

namespace {

struct Case {
  const char* name;
  std::string typed;
  bool ok;
  double value;
  std::string leftUnread;
};

std::string rest(std::istringstream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExtractNumber : public testing::TestWithParam<Case> {};

TEST_P(ExtractNumber, ReadsLikeFormattedInput) {
  const Case& c = GetParam();
  std::istringstream in(c.typed);
  std::ostringstream out;
  const Extraction got = extractNumber(in, out);
  EXPECT_EQ(got.ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(std::signbit(got.value), std::signbit(c.value));
  }
  EXPECT_EQ(rest(in), c.leftUnread);
  EXPECT_EQ(out.str(), "");

  // The same from standard input's own buffer, whole or a few bytes a read,
  // with the first read's bytes already buffered or not.
  for (long chunk : {1L, 2L, 5L, 1L << 20}) {
    for (bool primed : {false, true}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk) + (primed ? ", primed" : ""));
      fakeDescriptors() = FakeDescriptors{};
      fakeDescriptors().input = c.typed;
      fakeDescriptors().readChunk = chunk;
      auto inputBuffer = std::make_unique<StandardInput>();
      auto outputBuffer = std::make_unique<StandardOutput>();
      std::istream standardIn(inputBuffer.get());
      std::ostream standardOut(outputBuffer.get());
      if (primed && !c.typed.empty()) {
        standardIn.peek();
      }
      const Extraction fromStandard = extractNumber(standardIn, standardOut);
      EXPECT_EQ(fromStandard.ok, c.ok);
      if (c.ok) {
        EXPECT_EQ(fromStandard.value, c.value);
        EXPECT_EQ(std::signbit(fromStandard.value), std::signbit(c.value));
      }
      standardIn.clear();
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(standardIn), {}), c.leftUnread);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ExtractNumber,
    testing::Values(
        Case{"TrailingLettersLeftUnread", "12abc\n", true, 12, "abc\n"},
        Case{"StopsAtSpace", "3 4\n", true, 3, " 4\n"}, Case{"LeadingPoint", ".5", true, 0.5, ""},
        Case{"TrailingPoint", "5.", true, 5, ""}, Case{"LeadingZeros", "007", true, 7, ""},
        Case{"CapitalExponent", "1E1", true, 10, ""}, Case{"PlusSign", "+7", true, 7, ""},
        Case{"HexIsZeroThenLetters", "0x1A", true, 0, "x1A"},
        Case{"SecondPointEndsTheNumber", "1.2e3.4", true, 1200, ".4"},
        Case{"MinusZero", "-0", true, -0.0, ""}, Case{"UnderflowIsZero", "1e-400", true, 0, ""},
        Case{"NegativeUnderflowIsMinusZero", "-1e-400", true, -0.0, ""},
        Case{"ExponentWithoutDigits", "1e", false, 0, ""},
        Case{"SignedExponentWithoutDigits", "1e+x", false, 0, "x"},
        Case{"PlusAlone", "+", false, 0, ""}, Case{"MinusAlone", "-", false, 0, ""},
        Case{"PointAlone", ".", false, 0, ""}, Case{"TwoSigns", "+-3", false, 0, "-3"},
        // A sign belongs to the digits right after it.
        Case{"MinusThenSpace", "- 5\n", false, 0, " 5\n"},
        Case{"PlusThenSpace", "+ 5", false, 0, " 5"}, Case{"MinusThenTab", "-\t5", false, 0, "\t5"},
        Case{"MinusThenLineEnd", "-\n5", false, 0, "\n5"},
        Case{"ExponentSignThenSpace", "1e- 5", false, 0, " 5"},
        Case{"Letters", "abc", false, 0, "abc"},
        Case{"InfinityIsNotANumber", "inf", false, 0, "inf"},
        Case{"NanIsNotANumber", "nan", false, 0, "nan"},
        Case{"PointBeforeExponent", ".e5", false, 0, "e5"},
        Case{"OverflowRejected", "1e400\n", false, 0, "\n"},
        Case{"NegativeOverflowRejected", "-1e400", false, 0, ""},
        // Leading white space of every kind, line ends included, is skipped.
        Case{"EveryWhiteSpaceSkipped", " \t\r\n\v\f\n 42\r\n", true, 42, "\r\n"},
        // Bytes that are white space nowhere: NUL and bytes above 127.
        Case{"NulIsNotWhiteSpace",
             std::string("\0"
                         "5",
                         2),
             false, 0,
             std::string("\0"
                         "5",
                         2)},
        Case{"NoBreakSpaceIsNotWhiteSpace",
             "\xa0"
             "5",
             false, 0,
             "\xa0"
             "5"},
        // The bytes next to white space, on both sides of its range.
        Case{"BackspaceIsNotWhiteSpace", "\b5", false, 0, "\b5"},
        Case{"ShiftOutIsNotWhiteSpace",
             "\x0e"
             "5",
             false, 0,
             "\x0e"
             "5"},
        Case{"UnitSeparatorIsNotWhiteSpace",
             "\x1f"
             "5",
             false, 0,
             "\x1f"
             "5"},
        Case{"ExclamationIsNotWhiteSpace", "!5", false, 0, "!5"},
        Case{"LargestDouble", "1.7976931348623157e308", true, 1.7976931348623157e308, ""},
        Case{"SmallestSubnormal", "4.9406564584124654e-324", true, 4.9406564584124654e-324, ""},
        Case{"LongFractionScaledUp", "0.000000000000000000000000000001e30", true, 1, ""},
        Case{"LongWholeScaledDown", "100000000000000000000000000000e-29", true, 1, ""},
        // Sixteen digits are more than a double holds: rounding them first,
        // then scaling, would round twice.
        Case{"SixteenDigitsRoundedOnce", "944608837.2433843\n", true, 944608837.2433842, "\n"},
        Case{"SixteenDigitsRoundedOnceToo", "986.5452293525111 ", true, 986.5452293525111, " "},
        // Exponents past what 32 and 64 bits hold, just below and just above
        // each limit: one that wraps around must not come back in range.
        Case{"ExponentPast64BitsRejected", "5e18446744073709551617\n", false, 0, "\n"},
        Case{"ExponentOf2To64Rejected", "5e18446744073709551616", false, 0, ""},
        Case{"ExponentOfLargestUnsigned64Rejected", "5e18446744073709551615", false, 0, ""},
        Case{"ExponentOf2To63Rejected", "5e9223372036854775808", false, 0, ""},
        Case{"ExponentOfLargestSigned64Rejected", "5e9223372036854775807", false, 0, ""},
        Case{"ExponentOf2To32PlusOneRejected", "5e4294967297", false, 0, ""},
        Case{"ExponentOf2To31Rejected", "5e2147483648", false, 0, ""},
        Case{"ExponentWrappingTo308Rejected", "1e18446744073709551924", false, 0, ""},
        Case{"NegativeNumberPast64BitsRejected", "-5e+18446744073709551617", false, 0, ""},
        Case{"NegativeExponentPast64BitsIsZero", "5e-18446744073709551617x", true, 0, "x"},
        Case{"NegativeExponentPast64BitsKeepsTheSign", "-5e-18446744073709551617", true, -0.0, ""},
        Case{"NegativeExponentOf2To64IsZero", "5e-18446744073709551616", true, 0, ""},
        Case{"NegativeExponentOf2To63IsZero", "-5e-9223372036854775808", true, -0.0, ""},
        Case{"NegativeExponentOf2To32PlusOneIsZero", "5e-4294967297", true, 0, ""},
        Case{"ZeroWithAnyExponentIsZero", "0e18446744073709551617", true, 0, ""},
        Case{"MinusZeroWithAnyExponentIsMinusZero", "-0.000e99999999999999999999999", true, -0.0,
             ""},
        // Leading zeros of the exponent count for nothing.
        Case{"ExponentWithManyLeadingZeros", "5e000000000000000000000000000001", true, 50, ""},
        Case{"ExponentPast64BitsAfterManyFractionDigits",
             "0.0000000000000000000000000000000000000001e18446744073709551617", false, 0, ""},
        Case{"ExponentPast64BitsAfterManyWholeDigits",
             "100000000000000000000000000000000000000000e-18446744073709551617", true, 0, ""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// More digits than are kept: the value must still round correctly, and the
// dropped digits must still move the decimal point.
TEST(ExtractNumberLong, ManyDigitsRoundCorrectly) {
  // 0.1 followed by 2000 zeros and a 1 is just above 0.1.
  std::istringstream tiny("0.1" + std::string(2000, '0') + "1");
  std::ostringstream out;
  EXPECT_EQ(extractNumber(tiny, out).value, 0.1);

  // 1 followed by 1000 digits is out of range.
  std::istringstream huge("1" + std::string(1000, '0'));
  EXPECT_FALSE(extractNumber(huge, out).ok);

  // 1000 digits before the point, exponent bringing it back: 1.0 exactly.
  std::istringstream scaled("1" + std::string(999, '0') + "e-999");
  EXPECT_EQ(extractNumber(scaled, out).value, 1.0);

  // A halfway case: 2^53 + 1 rounds to even unless a later digit is nonzero.
  std::istringstream halfway("9007199254740993." + std::string(900, '0'));
  EXPECT_EQ(extractNumber(halfway, out).value, 9007199254740992.0);
  std::istringstream aboveHalfway("9007199254740993." + std::string(900, '0') + "1");
  EXPECT_EQ(extractNumber(aboveHalfway, out).value, 9007199254740994.0);
}

// Whatever the number of digits and the exponent, the value is the double
// nearest to the decimal number, as strtod finds it.
TEST(ExtractNumberRounding, AgreesWithStrtod) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    std::string text = std::to_string(random() % 100000000000000000);
    const std::size_t point = random() % (text.size() + 1);
    text.insert(point, ".");
    if (random() % 2) {
      text += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
    }
    std::istringstream in(text);
    std::ostringstream out;
    const Extraction got = extractNumber(in, out);
    ASSERT_TRUE(got.ok) << text;
    ASSERT_EQ(got.value, std::strtod(text.c_str(), nullptr)) << text;
  }
}

// k * 2^-n written out exactly: the digits of k * 5^n, with the point n places
// from their end.
std::string exactBinaryFraction(int k, int n) {
  std::string digits = std::to_string(k);
  for (int i = 0; i < n; ++i) {
    int carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
      const int product = (*d - '0') * 5 + carry;
      *d = static_cast<char>('0' + product % 10);
      carry = product / 10;
    }
    if (carry != 0) {
      digits.insert(digits.begin(), static_cast<char>('0' + carry));
    }
  }
  return digits;
}

struct Midpoint {
  const char* name;
  std::string text;
  double value;
};

class ExtractNumberMidpoint : public testing::TestWithParam<Midpoint> {};

// Halfway between two doubles, or a hair either side of it, with every digit
// of the tie written out: up to hundreds of significant digits, and more than
// are kept once the tail is added. Only the digits past the kept ones that
// are nonzero may tip the rounding.
TEST_P(ExtractNumberMidpoint, RoundsAsStrtodOnTheWholeText) {
  const Midpoint& c = GetParam();
  std::istringstream in(c.text);
  std::ostringstream out;
  const Extraction got = extractNumber(in, out);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.value, std::strtod(c.text.c_str(), nullptr));
  EXPECT_EQ(got.value, c.value);
  EXPECT_EQ(std::signbit(got.value), std::signbit(c.value));
}

const double kTiny = std::numeric_limits<double>::denorm_min();
// 2^-1075, halfway between 0 and the smallest subnormal: 752 digits.
const std::string kBelowTiny = exactBinaryFraction(1, 1075) + "e-1075";
// 3 * 2^-1075, halfway between the smallest subnormal and twice it.
const std::string kAboveTiny = exactBinaryFraction(3, 1075) + "e-1075";
// 3 * 2^-1075 less one unit in its last digit, then nines past the kept digits.
const std::string kJustBelowAboveTiny = [] {
  std::string digits = exactBinaryFraction(3, 1075);
  digits.back() = static_cast<char>(digits.back() - 1);
  return digits + std::string(200, '9') + "e-1275";
}();
const std::string kTieOf2To53 = "9007199254740993";

INSTANTIATE_TEST_SUITE_P(
    Ties, ExtractNumberMidpoint,
    testing::Values(
        Midpoint{"TieToEvenZero", kBelowTiny, 0},
        Midpoint{"NegativeTieToEvenZero", "-" + kBelowTiny, -0.0},
        Midpoint{"TieToEvenUp", kAboveTiny, 2 * kTiny},
        Midpoint{"NegativeTieToEvenUp", "-" + kAboveTiny, -2 * kTiny},
        Midpoint{"TieWithZerosPastTheKept",
                 "0." + exactBinaryFraction(1, 1075) + std::string(300, '0') + "e-323", 0},
        Midpoint{"JustAboveTieByALateDigit",
                 "0." + exactBinaryFraction(1, 1075) + std::string(300, '0') + "1e-323", kTiny},
        Midpoint{"JustBelowTieByLateNines", kJustBelowAboveTiny, kTiny},
        Midpoint{"WholeDigitsPastTheKeptTie", kTieOf2To53 + std::string(900, '0') + "e-900",
                 9007199254740992.0},
        Midpoint{"WholeDigitsPastTheKeptAboveTie", kTieOf2To53 + std::string(900, '0') + "1e-901",
                 9007199254740994.0},
        Midpoint{"WholeDigitsPastTheKeptBelowTie",
                 "9007199254740992" + std::string(900, '9') + "e-900", 9007199254740992.0},
        Midpoint{"FractionDigitsPastTheKeptBelowTie", "9007199254740992." + std::string(900, '9'),
                 9007199254740992.0},
        Midpoint{"LeadingZerosNotKept",
                 "0." + std::string(1000, '0') + kTieOf2To53 + std::string(790, '0') + "1e1016",
                 9007199254740994.0}),
    [](const testing::TestParamInfo<Midpoint>& info) { return info.param.name; });

TEST(ExtractNumberLong, HugeExponentSaturates) {
  std::ostringstream out;
  std::istringstream big("1e99999999999999999999999");
  EXPECT_FALSE(extractNumber(big, out).ok);
  std::istringstream small("1e-99999999999999999999999");
  const Extraction got = extractNumber(small, out);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.value, 0);
}

}  // namespace

// Standard input's own buffer is read by a faster path than other streams;
// both must read every text alike, wherever a read's chunk ends.
class ExtractNumberFromStandardInput : public testing::TestWithParam<long> {
 protected:
  void SetUp() override { fakeDescriptors() = FakeDescriptors{}; }

  // What the reading gives, and what it leaves unread.
  static std::pair<Extraction, std::string> readThrough(std::istream& in, std::ostream& out) {
    const Extraction got = extractNumber(in, out);
    in.clear();
    return {got, std::string(std::istreambuf_iterator<char>(in), {})};
  }
};

TEST_P(ExtractNumberFromStandardInput, ReadsAsAnyOtherStream) {
  std::vector<std::string> texts = {"45.3\n",
                                    "-0\n",
                                    "+7 8\n",
                                    "007.250x",
                                    "123456789012345\n",
                                    "1234567890123456\n",
                                    "0.000000000000001\n",
                                    "12345678901234.5\n",
                                    ".5\n",
                                    "5.\n",
                                    ".\n",
                                    "-\n",
                                    "+.e1\n",
                                    "1e5\n",
                                    "2E-3\n",
                                    "1e\n",
                                    "3.5e+x\n",
                                    "  \n\t 42\n",
                                    "12abc\n",
                                    "9.99e307\n",
                                    "1e400\n",
                                    ".9999999999999999\n",
                                    "-.9999999999999999\n",
                                    "999999999999999.9\n",
                                    "-1.5",
                                    "99",
                                    "0x1A\n",
                                    "1..2\n",
                                    "--1\n",
                                    "1.2.3\n",
                                    "\n\n\n"};
  std::mt19937 random(11);
  const std::string alphabet = "0123456789.+-eE \nx";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int j = 0; j < length; ++j) {
      text += alphabet[random() % alphabet.size()];
    }
    texts.push_back(text);
  }
  // The reading starts on an empty buffer, or on one that already holds
  // the first chunk, as every reading after the first does.
  for (bool primed : {false, true}) {
    for (const std::string& text : texts) {
      fakeDescriptors() = FakeDescriptors{};
      fakeDescriptors().input = text;
      fakeDescriptors().readChunk = GetParam();
      auto inputBuffer = std::make_unique<StandardInput>();
      auto outputBuffer = std::make_unique<StandardOutput>();
      std::istream in(inputBuffer.get());
      std::ostream out(outputBuffer.get());
      if (primed && !text.empty()) {
        in.peek();
      }
      const auto [fast, fastRest] = readThrough(in, out);

      std::istringstream other(text);
      std::ostringstream otherOut;
      const auto [general, generalRest] = readThrough(other, otherOut);

      ASSERT_EQ(fast.ok, general.ok) << text << (primed ? ", primed" : "");
      if (general.ok) {
        ASSERT_EQ(fast.value, general.value) << text << (primed ? ", primed" : "");
        ASSERT_EQ(std::signbit(fast.value), std::signbit(general.value)) << text;
      }
      ASSERT_EQ(fastRest, generalRest) << text << (primed ? ", primed" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReadChunks, ExtractNumberFromStandardInput,
                         testing::Values(1, 2, 3, 5, 1 << 20));
