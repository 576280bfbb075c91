// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

namespace {

// What printf writes, which is what the stream writes for these formats.
std::string printed(double value, int decimals, int width) {
  char text[400];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The two formats the program writes, the widest field written in place and
// one wider, one too narrow for the shortest number, and none.
struct Field {
  int decimals;
  int width;
};
constexpr Field kFields[] = {{3, 11}, {2, 7}, {1, 16}, {3, 17}, {3, 4}, {2, 0}};

void writeFixedIn(std::ostream& out, double value, const Field& field) {
  switch (field.decimals) {
    case 1:
      writeFixed<1>(out, value, field.width);
      break;
    case 2:
      writeFixed<2>(out, value, field.width);
      break;
    default:
      writeFixed<3>(out, value, field.width);
  }
}

// Each value in each field through standard output's buffer, whose numbers
// are written in place, and through another stream, whose are not; both
// give printf's characters, and leave the stream's format as it was.
void expectPrinted(const std::vector<double>& values) {
  fakeDescriptors() = FakeDescriptors{};
  auto buffer = std::make_unique<StandardOutput>();
  std::ostream standard(buffer.get());
  std::string expected;
  for (const Field& field : kFields) {
    for (double value : values) {
      const std::string wanted = printed(value, field.decimals, field.width);
      std::ostringstream other;
      other << std::setprecision(9);
      writeFixedIn(other, value, field);
      other << '|' << 0.5;
      ASSERT_EQ(other.str(), wanted + "|0.5") << field.decimals << " decimals in " << field.width
                                              << ", value " << std::setprecision(17) << value;
      writeFixedIn(standard, value, field);
      expected += wanted;
    }
  }
  standard.flush();
  // One comparison for the lot: ASSERT_EQ would print megabytes.
  ASSERT_EQ(fakeDescriptors().written.size(), expected.size());
  for (std::size_t at = 0; at < expected.size(); at += 4096) {
    ASSERT_EQ(fakeDescriptors().written.substr(at, 4096), expected.substr(at, 4096))
        << "at byte " << at;
  }
}

// The hard cases: ties in binary at and around each precision, values a
// rounding carries to another power of ten, the last values below 2^53 and
// the first above, huge and tiny values, signed zeros, subnormals, numbers
// as wide as their field and wider, and what is not finite.
TEST(WriteFixed, HardCasesAsPrintfWritesThem) {
  std::vector<double> values = {0.0,
                                0.0625,  // 0.062 at 3 decimals: the tie goes to even
                                0.1875,  // 0.188
                                0.125,   // 0.12 at 2 decimals
                                0.375,   // 0.38
                                0.25,    // 0.2 at 1 decimal
                                2.675,   // 2.67499999...: below the tie
                                1.0005,  // 1.000499999...
                                1.0015,  // 1.00150000...0977: above it
                                9.9995,
                                99.9995,
                                999.995,
                                9999.995,
                                99999.9995,
                                999999.9995,   // 1000000.000 fills 11
                                9999999.9995,  // 10000000.000 does not
                                9999.995,      // 10000.00 overflows 7
                                1234567.125,
                                12345678.25,
                                4503599627370495.5,
                                9007199254740991.0,  // 2^53 - 1: the last exact case
                                9007199254740992.0,  // 2^53: to_chars from here
                                9007199254740994.0,
                                1e15 + 0.5,
                                1e16,
                                1e21,
                                1e22,
                                1e23,
                                1e300,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::ldexp(1.0, -1030),  // a subnormal
                                std::ldexp(1.0, -11),    // 0.00048828125: below 0.0005
                                std::ldexp(1.0, -10),    // 0.0009765625: above it
                                std::ldexp(3.0, -12),
                                std::ldexp(1.0, -64),
                                std::ldexp(1.0, -63),
                                std::nextafter(0.0005, 0.0),
                                std::nextafter(0.0005, 1.0),
                                std::nextafter(100.0, 0.0),
                                std::nextafter(100.0, 200.0),
                                100.0,
                                95.5,
                                87.25};
  for (int n = 1; n <= 20; ++n) {
    // Odd multiples of 2^-n have n decimals: ties at every precision below.
    for (double odd : {1.0, 3.0, 5.0, 7.0, 1023.0, 123456789.0, 9007199254740991.0}) {
      values.push_back(std::ldexp(odd, -n));
    }
  }
  for (int k = -5; k <= 16; ++k) {
    const double power = std::pow(10.0, k);
    for (int p = 1; p <= 4; ++p) {
      // Just below a power of ten, where the rounding adds a digit or not.
      const double halfway = power - 0.5 * std::pow(10.0, -p);
      for (double near :
           {power, halfway, std::nextafter(halfway, 0.0), std::nextafter(halfway, power)}) {
        values.push_back(near);
      }
    }
  }
  const std::size_t positives = values.size();
  for (std::size_t i = 0; i < positives; ++i) {
    values.push_back(-values[i]);
  }
  expectPrinted(values);
}

// Not finite: as the stream writes it, whatever printf does.
TEST(WriteFixed, ValuesThatAreNotFiniteAsTheStreamWritesThem) {
  for (double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    std::ostringstream ours;
    writeFixed<3>(ours, value, 11);
    std::ostringstream theirs;
    theirs << std::fixed << std::showpoint << std::setprecision(3) << std::setw(11) << value;
    EXPECT_EQ(ours.str(), theirs.str());
  }
}

// Numbers written at every distance from the end of standard output's
// buffer: each goes in place only when its field fits what is left.
TEST(WriteFixed, AtEveryDistanceFromTheBuffersEnd) {
  for (const Field& field : kFields) {
    for (long left = 0; left <= 40; ++left) {
      fakeDescriptors() = FakeDescriptors{};
      auto buffer = std::make_unique<StandardOutput>();
      std::ostream standard(buffer.get());
      const std::string filler(static_cast<std::size_t>(kStandardBufferSize - left), 'f');
      standard << filler;
      std::string expected = filler;
      for (double value : {-1234567.5, 0.0625, 95.5, 1e15, -0.0}) {
        writeFixedIn(standard, value, field);
        expected += printed(value, field.decimals, field.width);
      }
      standard.flush();
      ASSERT_TRUE(fakeDescriptors().written == expected)
          << left << " bytes left, " << field.decimals << " decimals in " << field.width;
    }
  }
}

// Doubles of every kind at random: any bits at all, the scores people type
// (a few decimals, so often just off a tie), and exact ties at the precision.
TEST(WriteFixed, RandomDoublesAsPrintfWritesThem) {
  std::mt19937_64 random(20261219);
  std::vector<double> values;
  for (int i = 0; i < 60000; ++i) {
    const double any = fromBits(random());
    if (std::isfinite(any)) {
      values.push_back(any);
    }
    const double typed = static_cast<double>(random() % 100000000) / std::pow(10.0, random() % 6);
    values.push_back(random() % 8 == 0 ? -typed : typed);
    // k / 2^n with n past every precision: exact binary ties and their
    // neighbours.
    const double tie = std::ldexp(static_cast<double>(random() % (1 << 24)), -(1 + random() % 16));
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    // Any magnitude up to 2^60, across the edge of the exact path.
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 64)));
  }
  expectPrinted(values);
}

}  // namespace
