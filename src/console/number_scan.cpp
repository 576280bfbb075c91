// SPDX-License-Identifier: MIT
#include "console/number_scan.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/input_chars.h"

namespace {

// More significant digits than any double needs for correct rounding; the
// digits past them only matter through whether any of them is nonzero.
constexpr int kKeptDigits = 800;

// Far past the range of a double, and small enough never to overflow when
// added to the position of the decimal point, which counts input characters.
constexpr std::int64_t kExponentCap = 100'000'000'000'000'000;

// Beyond this power of ten any kept digits overflow or underflow.
constexpr std::int64_t kPowerCap = 100'000;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

std::int64_t capped(std::int64_t value, std::int64_t cap) {
  if (value > cap) {
    return cap;
  }
  if (value < -cap) {
    return -cap;
  }
  return value;
}

// The number as kept while it is read: value = digits * 10^scale.
struct Scanned {
  bool negative = false;
  std::string digits;    // significant digits, no leading zeros
  bool dropped = false;  // a nonzero digit past kKeptDigits was seen
  std::int64_t scale = 0;
};

void addDigit(Scanned& number, int c, bool afterPoint) {
  if (number.digits.empty() && c == '0') {
    if (afterPoint) {
      --number.scale;
    }
    return;
  }
  if (static_cast<int>(number.digits.size()) < kKeptDigits) {
    number.digits.push_back(static_cast<char>(c));
    if (afterPoint) {
      --number.scale;
    }
    return;
  }
  if (c != '0') {
    number.dropped = true;
  }
  if (!afterPoint) {
    ++number.scale;
  }
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// Up to 15 digits fit a double exactly.
constexpr std::size_t kExactDigits = 15;

Extraction convert(Scanned& number, std::int64_t exponent) {
  if (number.digits.empty()) {
    return {true, number.negative ? -0.0 : 0.0};
  }
  const std::int64_t exactPower = number.scale + exponent;
  if (number.digits.size() <= kExactDigits && !number.dropped &&
      exactPower >= -kLargestExactPower && exactPower <= kLargestExactPower) {
    // Both operands exact, so one correctly rounded operation gives the
    // nearest double, as strtod would.
    std::int64_t mantissa = 0;
    for (char digit : number.digits) {
      mantissa = mantissa * 10 + (digit - '0');
    }
    double value = static_cast<double>(mantissa);
    value = exactPower < 0 ? value / kExactPowersOfTen[-exactPower]
                           : value * kExactPowersOfTen[exactPower];
    return {true, number.negative ? -value : value};
  }
  if (number.dropped) {
    // A last nonzero digit keeps the rounding of the dropped tail.
    number.digits.push_back('1');
    number.scale -= 1;
  }
  const std::int64_t power = capped(number.scale + exponent, kPowerCap);
  // The kept digits and the power as the library's text: correctly rounded
  // on every toolchain, which the C libraries' strtod is not.
  char text[kKeptDigits + 32];
  char* end = std::copy(number.digits.begin(), number.digits.end(), text);
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, power).ptr;
  double value = 0;
  fast_float::from_chars(text, end, value);
  if (std::isinf(value)) {
    return {false, 0.0};
  }
  return {true, number.negative ? -value : value};
}

// Consumes the current character and looks at the next.
int advance(std::istream& in, std::ostream& out) {
  skipChar(in);
  return peekChar(in, out);
}

}  // namespace

Extraction extractNumber(std::istream& in, std::ostream& out) {
  int c = peekChar(in, out);
  while (isSpace(c)) {
    c = advance(in, out);
  }

  Scanned number;
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    c = advance(in, out);
  }

  bool sawDigit = false;
  while (isDigit(c)) {
    sawDigit = true;
    addDigit(number, c, false);
    c = advance(in, out);
  }
  if (c == '.') {
    c = advance(in, out);
    while (isDigit(c)) {
      sawDigit = true;
      addDigit(number, c, true);
      c = advance(in, out);
    }
  }
  if (!sawDigit) {
    return {false, 0.0};
  }

  std::int64_t exponent = 0;
  if (c == 'e' || c == 'E') {
    c = advance(in, out);
    bool negativeExponent = false;
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      c = advance(in, out);
    }
    bool sawExponentDigit = false;
    while (isDigit(c)) {
      sawExponentDigit = true;
      exponent = capped(exponent * 10 + (c - '0'), kExponentCap);
      c = advance(in, out);
    }
    if (!sawExponentDigit) {
      return {false, 0.0};
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
  }
  return convert(number, exponent);
}
