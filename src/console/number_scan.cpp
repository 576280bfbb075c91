// SPDX-License-Identifier: MIT
#include "console/number_scan.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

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

// A space, or one of \t \n \v \f \r, which are contiguous.
bool isSpace(int c) {
  return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

bool isDigit(int c) {
  return static_cast<unsigned>(c - '0') <= 9;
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
  bool dropped = false;  // a nonzero digit past kKeptDigits was seen
  int count = 0;         // significant digits kept, no leading zeros
  std::int64_t scale = 0;
  char digits[kKeptDigits];
};

void addDigit(Scanned& number, int c, bool afterPoint) {
  if (number.count == 0 && c == '0') {
    if (afterPoint) {
      --number.scale;
    }
    return;
  }
  if (number.count < kKeptDigits) {
    number.digits[number.count++] = static_cast<char>(c);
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

// The kept digits and the power as the library's text: correctly rounded
// on every toolchain, which the C libraries' strtod is not.
Extraction convert(Scanned& number, std::int64_t exponent) {
  if (number.count == 0) {
    return {true, number.negative ? -0.0 : 0.0};
  }
  char text[kKeptDigits + 32];
  char* end = std::copy(number.digits, number.digits + number.count, text);
  if (number.dropped) {
    // A last nonzero digit keeps the rounding of the dropped tail.
    *end++ = '1';
    number.scale -= 1;
  }
#if FLT_EVAL_METHOD != 0
  // On a unit with excess precision (the x87) fast_float's own fast path
  // multiplies in the registers' 64 bits and rounds again to 53. More than
  // 19 digits take its exact path instead; the zeros change no value.
  constexpr int kPastFastPath = 20;
  while (end - text < kPastFastPath) {
    *end++ = '0';
    number.scale -= 1;
  }
#endif
  const std::int64_t power = capped(number.scale + exponent, kPowerCap);
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, power).ptr;
  double value = 0;
  fast_float::from_chars(text, end, value);
  if (std::isinf(value)) {
    return {false, 0.0};
  }
  return {true, number.negative ? -value : value};
}

// The characters of standard input's buffer are read directly, as long as
// there are any and output has not failed; other streams, and the end of the
// buffer, go through peekChar's own path.
struct Cursor {
  std::istream& in;
  std::ostream& out;
  StandardInput* const buffer = standardInputOf(in);
  bool direct = buffer != nullptr && !out.bad();

  int peek() {
    if (direct) {
      if (const int c = buffer->buffered(); c >= 0) {
        return c;
      }
    }
    const int c = peekCharThroughStream(in, out);
    direct = buffer != nullptr && !out.bad();
    return c;
  }

  // Consumes the current character and looks at the next.
  int advance() {
    if (buffer != nullptr) {
      buffer->consume(1);
    } else {
      skipChar(in);
    }
    return peek();
  }
};

// Up to 15 digits fit a double exactly, as do the powers of ten up to 1e15.
constexpr int kExactDigits = 15;
constexpr double kExactPowersOfTen[kExactDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common short number, read straight from standard input's buffer at
// `p`: white space, an optional sign, at most kExactDigits digits with an
// optional point, no exponent, and the character after it already
// buffered. Gives its value and returns where it ends; anything else is left
// to the general reading: nullptr.
[[gnu::always_inline]] inline const char* scanShortNumber(const char* p, const char* end,
                                                          double& value) {
  if (p == end) {
    return nullptr;
  }
  // The NUL at the end stops every loop below.
  while (isSpace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const digitsStart = p;
  std::uint64_t mantissa = 0;
  for (; isDigit(*p); ++p) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  int decimals = 0;
  const bool point = *p == '.';
  if (point) {
    const char* const decimalsStart = ++p;
    for (; isDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    decimals = static_cast<int>(p - decimalsStart);
  }
  const int digits = static_cast<int>(p - digitsStart) - (point ? 1 : 0);
  // No digit or too many, the buffer's end, or an exponent ('e' or 'E').
  if (static_cast<unsigned>(digits - 1) >= kExactDigits || p == end || (*p | 0x20) == 'e') {
    return nullptr;
  }
#if FLT_EVAL_METHOD != 0
  // Here the division would be rounded to the registers' 64 bits and again
  // to 53: a number with decimals is left to the general reading.
  if (decimals != 0) {
    return nullptr;
  }
#endif
  // Both operands exact: one correctly rounded division.
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

// Any number, character by character. Out of line: its frame holds the
// kept digits, which the short numbers do without.
[[gnu::noinline]] Extraction extractAnyNumber(Cursor& cursor) {
  int c = cursor.peek();
  while (isSpace(c)) {
    c = cursor.advance();
  }

  Scanned number;
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    c = cursor.advance();
  }

  bool sawDigit = false;
  while (isDigit(c)) {
    sawDigit = true;
    addDigit(number, c, false);
    c = cursor.advance();
  }
  if (c == '.') {
    c = cursor.advance();
    while (isDigit(c)) {
      sawDigit = true;
      addDigit(number, c, true);
      c = cursor.advance();
    }
  }
  if (!sawDigit) {
    return {false, 0.0};
  }

  std::int64_t exponent = 0;
  if (c == 'e' || c == 'E') {
    c = cursor.advance();
    bool negativeExponent = false;
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      c = cursor.advance();
    }
    bool sawExponentDigit = false;
    while (isDigit(c)) {
      sawExponentDigit = true;
      exponent = capped(exponent * 10 + (c - '0'), kExponentCap);
      c = cursor.advance();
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

}  // namespace

Extraction extractNumber(std::istream& in, std::ostream& out) {
  Cursor cursor{in, out};
  if (cursor.direct) {
    double value;
    if (const char* const end =
            scanShortNumber(cursor.buffer->next(), cursor.buffer->end(), value)) {
      cursor.buffer->consume(end - cursor.buffer->next());
      return {true, value};
    }
  }
  return extractAnyNumber(cursor);
}

bool extractShortLine(StandardInput& buffer, double& value) {
  const char* const end = scanShortNumber(buffer.next(), buffer.end(), value);
  if (end == nullptr || *end != '\n') {
    return false;
  }
  buffer.consume(end + 1 - buffer.next());
  return true;
}
