// SPDX-License-Identifier: MIT
// Fixed notation with 0 to 3 decimals written in place in standard
// output's buffer: the digits of the table's and the statistics' numbers,
// for writeFixed and writeNumber (number_format.h).
//
// Below 2^53 the digits come from exact integer arithmetic on the double's
// bits: its mantissa times 10^decimals, shifted by its binary exponent and
// rounded to nearest with ties to even, as the stream rounds. Inline, so
// that the divisions are by constants and a number that fits its field is
// written in place in standard output's buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <ios>

#include "console/standard_streams.h"

// "00" to "99", for writing two digits at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace fixed_notation_detail {

inline constexpr int kMaxDecimals = 3;  // 2^53 * 10^3 still fits 63 bits

// The widest field whose padding goes out with the digits.
inline constexpr int kPadBlock = 16;
inline constexpr char kSpaces[kPadBlock + 1] = "                ";

inline constexpr std::uint64_t kPowersOfTen[kPadBlock + 1] = {1,
                                                              10,
                                                              100,
                                                              1000,
                                                              10000,
                                                              100000,
                                                              1000000,
                                                              10000000,
                                                              100000000,
                                                              1000000000,
                                                              10000000000,
                                                              100000000000,
                                                              1000000000000,
                                                              10000000000000,
                                                              100000000000000,
                                                              1000000000000000,
                                                              10000000000000000};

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

// The magnitude of the double with `bits` times 10^kDecimals, rounded to an
// integer, for values below 2^53; false for the others (larger, or not
// finite).
template <int kDecimals>
[[gnu::always_inline]] inline bool scaledMagnitude(std::uint64_t bits, std::uint64_t& rounded) {
  static_assert(kDecimals >= 0 && kDecimals <= kMaxDecimals);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  if (exponent >= 0) {
    return false;
  }
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
  }
  const std::uint64_t scaled = mantissa * kPowersOfTen[kDecimals];
  const int shift = -exponent;
  rounded = 0;  // below one half when shifted out entirely
  if (shift < 64) {
    rounded = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // Up past one half, or at one half to an even digit; with no branch,
    // which the scores' random digits would make a coin toss.
    rounded += static_cast<std::uint64_t>(rest > half) |
               (static_cast<std::uint64_t>(rest == half) & rounded & 1);
  }
  return true;
}

// `rounded`, a magnitude times 10^kDecimals, in fixed notation with the
// sign, written backwards ending at `last`. Returns the start.
template <int kDecimals>
[[gnu::always_inline]] inline char* writeScaledBackwards(char* last, std::uint64_t rounded,
                                                         bool negative) {
  char* first = last;
  // The decimals, from one division.
  if constexpr (kDecimals > 0) {
    std::uint64_t decimals = rounded % kPowersOfTen[kDecimals];
    rounded /= kPowersOfTen[kDecimals];
    if constexpr (kDecimals != 2) {
      *--first = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    if constexpr (kDecimals >= 2) {
      first -= 2;
      std::memcpy(first, kDigitPairs + 2 * decimals, 2);
    }
    *--first = '.';
  }
  first = writeDigitsBackwards(first, rounded);
  if (negative) {
    *--first = '-';
  }
  return first;
}

// The number in its field, in place in standard output's buffer, over a
// block of spaces: when the value is below 2^53, the number or its field is
// at most kPadBlock wide, and the buffer has room. False, with nothing
// written, otherwise.
template <int kDecimals>
[[gnu::always_inline]] inline bool tryWriteFixedInPlace(StandardOutput* standard, double value,
                                                        std::streamsize width) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t rounded;
  if (standard == nullptr || width > kPadBlock || !scaledMagnitude<kDecimals>(bits, rounded)) {
    return false;
  }
  const bool negative = (bits >> 63) != 0;
  // The point and the sign; the digits fill the rest of the field, or as
  // many characters as they need.
  const std::streamsize others = (kDecimals > 0 ? 1 : 0) + (negative ? 1 : 0);
  std::streamsize length = width;
  if (width - others <= kDecimals || rounded >= kPowersOfTen[width - others]) {
    int digits = kDecimals + 1;
    while (digits <= kPadBlock && rounded >= kPowersOfTen[digits]) {
      ++digits;
    }
    length = digits + others;
    if (length > kPadBlock) {
      return false;
    }
  }
  char* const room = standard->room(kPadBlock);
  if (room == nullptr) {
    return false;
  }
  std::memcpy(room, kSpaces, kPadBlock);
  writeScaledBackwards<kDecimals>(room + length, rounded, negative);
  standard->commit(static_cast<std::size_t>(length));
  return true;
}

}  // namespace fixed_notation_detail
