// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/standard_streams.h"
#include "console/terminal_fake.h"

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

TEST(WriteInteger, WritesPlainDecimalsOnEveryStream) {
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::ostringstream other;
  std::string expected;
  for (long value : {0L, 7L, -1L, 30L, 2147483647L, -2147483648L, std::numeric_limits<long>::max(),
                     std::numeric_limits<long>::min()}) {
    for (std::ostream* out : {static_cast<std::ostream*>(&other), &standard}) {
      out->setf(std::ios::fixed | std::ios::showpoint | std::ios::showpos);
      writeInteger(*out, value);
      *out << '|';
    }
    expected += std::to_string(value) + '|';
  }
  standard.flush();
  EXPECT_EQ(other.str(), expected);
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

}  // namespace
