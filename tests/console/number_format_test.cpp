// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/standard_streams.h"
#include "console/terminal/terminal_fake.h"
#include "console/text_output.h"

namespace {

struct Format {
  const char* name;
  std::ios::fmtflags flags;
  std::ios::fmtflags mask;
  int precision;
  int width;
  char fill = ' ';
};

const std::vector<double> kValues = {0,
                                     -0.0,
                                     1,
                                     100,
                                     87.5,
                                     95.5,
                                     0.001,
                                     0.0001,
                                     0.00001,
                                     123456,
                                     1234567,
                                     1e6,
                                     999999.5,
                                     9999995,
                                     0.5,
                                     2.5,
                                     1.005,
                                     0.125,
                                     -3.75,
                                     1e21,
                                     1e-300,
                                     4.9e-324,
                                     1.7976931348623157e308,
                                     12345678.25,
                                     1.0 / 3,
                                     2.0 / 3,
                                     90.1666,
                                     std::nextafter(1.0, 2.0),
                                     1e15 + 0.3,
                                     -0.0001,
                                     0.0005,
                                     0.0015,
                                     2.675,
                                     4503599627370495.5,
                                     4503599627370497.0,
                                     8796093022207.999,
                                     9007199254740991.0,
                                     std::ldexp(1.0, -1074),
                                     std::ldexp(1.0, -1022),
                                     std::ldexp(1.0, -64),
                                     std::ldexp(3.0, -11)};

class WriteNumber : public testing::TestWithParam<Format> {};

// Whatever the format, the characters are those the stream itself writes.
TEST_P(WriteNumber, WritesWhatTheStreamWrites) {
  const Format& format = GetParam();
  std::vector<double> values = kValues;
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i) {
    const double magnitude = std::pow(10.0, static_cast<int>(random() % 24) - 8);
    values.push_back(static_cast<double>(random() % 1000000) / 1000 * magnitude);
  }
  values.push_back(std::numeric_limits<double>::infinity());
  // Standard output's own buffer is written by a faster path.
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::string expected;
  for (double value : values) {
    std::ostringstream ours;
    std::ostringstream theirs;
    for (std::ostream* out :
         {static_cast<std::ostream*>(&ours), static_cast<std::ostream*>(&theirs), &standard}) {
      out->setf(format.flags, format.mask);
      out->precision(format.precision);
      out->fill(format.fill);
    }
    ours.width(format.width);
    writeNumber(ours, value);
    ours << '|' << 7.25;  // the width applies to the one number only
    theirs.width(format.width);
    theirs << value << '|' << 7.25;
    ASSERT_EQ(ours.str(), theirs.str()) << "value " << value;
    standard.width(format.width);
    writeNumber(standard, value);
    standard << '|' << 7.25;
    expected += theirs.str();
  }
  standard.flush();
  EXPECT_EQ(fakeDescriptors().written, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WriteNumber,
    testing::Values(
        Format{"GeneralSixDigits", {}, std::ios::floatfield, 6, 0},
        Format{"FixedThreeWide11", std::ios::fixed | std::ios::showpoint | std::ios::right,
               std::ios::floatfield | std::ios::showpoint | std::ios::adjustfield, 3, 11},
        Format{"FixedTwoWide7", std::ios::fixed | std::ios::showpoint | std::ios::right,
               std::ios::floatfield | std::ios::showpoint | std::ios::adjustfield, 2, 7},
        Format{"FixedTwoNoShowPoint", std::ios::fixed, std::ios::floatfield, 2, 0},
        // Formats the program never sets still come out right.
        Format{"GeneralShowPoint", std::ios::showpoint, std::ios::showpoint, 6, 0},
        Format{"FixedZeroShowPoint", std::ios::fixed | std::ios::showpoint,
               std::ios::floatfield | std::ios::showpoint, 0, 4},
        Format{"LeftAdjusted", std::ios::fixed | std::ios::left,
               std::ios::floatfield | std::ios::adjustfield, 1, 12},
        Format{"Scientific", std::ios::scientific, std::ios::floatfield, 3, 0},
        Format{"WideField", std::ios::fixed, std::ios::floatfield, 3, 100},
        // Padding just within and just past what goes out with the digits.
        Format{"FixedThreeWide38", std::ios::fixed | std::ios::showpoint,
               std::ios::floatfield | std::ios::showpoint, 3, 38},
        Format{"FixedZeroWide33", std::ios::fixed, std::ios::floatfield, 0, 33},
        Format{"FixedZeroWide34", std::ios::fixed, std::ios::floatfield, 0, 34},
        Format{"StarFill", std::ios::fixed, std::ios::floatfield, 2, 12, '*'}),
    [](const testing::TestParamInfo<Format>& info) { return info.param.name; });

// Values whose digits are hardest to get right: ties in binary at every
// precision, the largest mantissas at every scale up to whole numbers and
// past them, both sides of powers of ten and of the halfway points below
// them, and zeros and tiny values with a sign.
std::vector<double> hardValues() {
  std::vector<double> values = {0.0, std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max()};
  for (int k = -4; k <= 70; ++k) {
    values.push_back(std::ldexp(9007199254740991.0, -k));  // 2^53 - 1
    values.push_back(std::ldexp(4503599627370497.0, -k));  // 2^52 + 1
    values.push_back(std::ldexp(6755399441055745.0, -k));  // 1.5 * 2^52 + 1
  }
  for (int n = 1; n <= 32; ++n) {
    // Odd multiples of 2^-n have n decimals: a tie at precision n - 1.
    for (double odd : {1.0, 3.0, 5.0, 7.0, 1023.0, 123456789.0, 9007199254740991.0}) {
      values.push_back(std::ldexp(odd, -n));
    }
  }
  for (int k = -8; k <= 23; ++k) {
    const double power = std::pow(10.0, k);
    for (double near : {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power)}) {
      values.push_back(near);
    }
    for (int p = 0; p <= 8; ++p) {
      const double halfway = power - 0.5 * std::pow(10.0, -p);
      values.push_back(halfway);
      values.push_back(std::nextafter(halfway, 0.0));
      values.push_back(std::nextafter(halfway, power));
    }
  }
  const std::size_t positives = values.size();
  for (std::size_t i = 0; i < positives; ++i) {
    values.push_back(-values[i]);
  }
  return values;
}

struct Notation {
  const char* name;
  std::ios::fmtflags flags;
};

class WriteNumberPrecisions : public testing::TestWithParam<Notation> {};

// Every precision from 0 to past the largest the program's own paths cover,
// where the digits may come from a different algorithm from one precision
// to the next: each must give the stream's characters.
TEST_P(WriteNumberPrecisions, EveryPrecisionWritesWhatTheStreamWrites) {
  const std::vector<double> values = hardValues();
  std::vector<int> precisions;
  for (int p = 0; p <= 20; ++p) {
    precisions.push_back(p);
  }
  for (int p = 55; p <= 65; ++p) {
    precisions.push_back(p);
  }
  // On any stream, and on standard output's own buffer.
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::string expected;
  for (int precision : precisions) {
    for (int width : {0, 11}) {
      for (double value : values) {
        std::ostringstream ours;
        std::ostringstream theirs;
        for (std::ostream* out :
             {static_cast<std::ostream*>(&ours), static_cast<std::ostream*>(&theirs), &standard}) {
          out->setf(GetParam().flags, std::ios::floatfield | std::ios::showpoint);
          out->precision(precision);
          out->width(width);
        }
        writeNumber(ours, value);
        theirs << value;
        ASSERT_EQ(ours.str(), theirs.str())
            << "precision " << precision << ", value " << std::setprecision(17) << value;
        writeNumber(standard, value);
        writeText(standard, "|");
        expected += theirs.str() + "|";
      }
    }
  }
  standard.flush();
  EXPECT_TRUE(fakeDescriptors().written == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Notations, WriteNumberPrecisions,
    testing::Values(Notation{"Fixed", std::ios::fixed},
                    Notation{"FixedShowPoint", std::ios::fixed | std::ios::showpoint},
                    Notation{"General", {}}),
    [](const testing::TestParamInfo<Notation>& info) { return info.param.name; });

struct Pinned {
  double value;
  int precision;
  const char* written;
};

// The same edge, pinned to digits worked out by hand from each double's
// exact value: ties go to the even digit, a value just below a tie goes
// down, a rounding up may add a digit, and a sign stays on a zero.
TEST(WriteNumberFixed, DigitsAroundTheExactPathsLastPrecision) {
  const Pinned cases[] = {
      {0.0625, 3, "0.062"},
      {0.0625, 4, "0.0625"},
      {0.1875, 3, "0.188"},
      {0.03125, 4, "0.0312"},
      {0.09375, 4, "0.0938"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {2251799813685247.75, 1, "2251799813685247.8"},
      {4503599627370495.5, 0, "4503599627370496"},
      {4503599627370495.5, 3, "4503599627370495.500"},
      {4503599627370495.5, 4, "4503599627370495.5000"},
      {9007199254740991.0, 4, "9007199254740991.0000"},
      {9.9995, 3, "9.999"},  // 9.99949999...
      {0.9995, 3, "1.000"},  // 0.99950000...055
      {999.9995, 3, "1000.000"},
      {99.99995, 4, "99.9999"},
      {0.99995, 4, "1.0000"},
      {9999.99995, 4, "9999.9999"},
      {1e23, 3, "99999999999999991611392.000"},
      {-0.0, 3, "-0.000"},
      {-0.0, 4, "-0.0000"},
      {-0.0004, 3, "-0.000"},
      {-0.00004, 4, "-0.0000"},
      {-0.0625, 3, "-0.062"},
      {-0.09375, 4, "-0.0938"},
  };
  for (const Pinned& c : cases) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(c.precision);
    writeNumber(out, c.value);
    EXPECT_EQ(out.str(), c.written) << "precision " << c.precision;
  }
}

}  // namespace
