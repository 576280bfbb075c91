// SPDX-License-Identifier: MIT
// Decimal digits written two at a time, from a table of the pairs "00" to
// "99": for the integers and the fixed-notation numbers that the writers
// put straight into standard output's buffer.
#pragma once

#include <cstdint>
#include <cstring>

// "00" to "99", for writing two digits at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value`, written backwards two at a time, ending at
// `last`; returns their start.
[[gnu::always_inline]] inline char* writeDigitsBackwards(char* last, std::uint64_t value) {
  while (value >= 100) {
    last -= 2;
    std::memcpy(last, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    last -= 2;
    std::memcpy(last, kDigitPairs + 2 * value, 2);
  } else {
    *--last = static_cast<char>('0' + value);
  }
  return last;
}

// A number below 100 at `at`, as one copy of its pair of digits: a number
// below 10 is the second digit of its pair, and the byte after it is not
// kept. Returns the end of its digits.
[[gnu::always_inline]] inline char* writeSmallNumber(char* at, unsigned long small) {
  const bool oneDigit = small < 10;
  // (The mask leaves the number as it is; it bounds the index for the
  // compiler's checks of the copy.)
  std::memcpy(at, kDigitPairs + 2 * (small & 127) + oneDigit, 2);
  return at + (oneDigit ? 1 : 2);
}
