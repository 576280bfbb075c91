// SPDX-License-Identifier: MIT
// Fixed notation with 0 to 3 decimals, right-aligned with spaces in a field
// of up to 16 characters: the one writer of the characters of the numbers
// that number_format.h writes in fixed notation, into the room its caller
// gives it, in standard output's buffer or in a buffer of the caller's.
//
// Below 2^52 the digits come from exact integer arithmetic on the double's
// bits: its mantissa times 10^decimals, shifted by its binary exponent and
// rounded to nearest with ties to even, as the stream rounds. Inline, so
// that the divisions are by constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>

#include "console/decimal_digits.h"

namespace fixed_notation {

inline constexpr int kMaxDecimals = 3;  // 2^53 * 10^3 still fits 63 bits

// The widest field written here, whose padding is one copy of kSpaces.
inline constexpr int kMaxField = 16;
inline constexpr char kSpaces[kMaxField + 1] = "                ";

// The room a field takes: the widest field, or the widest number below
// 2^52 (16 digits, the point, the decimals and the sign).
inline constexpr std::size_t kFieldRoom = 16 + 1 + kMaxDecimals + 1;
static_assert(kFieldRoom >= kMaxField);

// 10^0 to 10^19, past the most digits of a number below 2^52 times 10^3.
inline constexpr std::uint64_t kPowersOfTen[] = {1,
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
                                                 10000000000000000,
                                                 100000000000000000,
                                                 1000000000000000000,
                                                 10000000000000000000u};

// The magnitude of the double with `bits` times 10^kDecimals, rounded to an
// integer, for values below 2^52; false for the others (larger, or not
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

// `value` in fixed notation with kDecimals decimals, a point when there are
// any and no point after the last digit, right-aligned with spaces in a
// field of `width`: the characters that `out << value` writes in that
// format, in kFieldRoom bytes that `room()` gives once they are known to be
// written here. Returns their count; 0, with nothing written, for a value
// from 2^52 or not finite, a field wider than kMaxField, or no room (a null
// pointer from `room()`).
template <int kDecimals, typename Room>
[[gnu::always_inline]] inline std::size_t writeFixedField(Room room, double value,
                                                          std::streamsize width) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t rounded;
  if (width > kMaxField || !scaledMagnitude<kDecimals>(bits, rounded)) {
    return 0;
  }
  const bool negative = (bits >> 63) != 0;
  // The point and the sign; the digits fill the rest of the field, or as
  // many characters as they need.
  const std::streamsize others = (kDecimals > 0 ? 1 : 0) + (negative ? 1 : 0);
  std::streamsize length = width;
  if (width - others <= kDecimals || rounded >= kPowersOfTen[width - others]) {
    int digits = kDecimals + 1;
    for (std::uint64_t power = kPowersOfTen[digits]; rounded >= power; power *= 10) {
      ++digits;
    }
    length = digits + others;
  }
  char* const at = room();
  if (at == nullptr) {
    return 0;
  }
  std::memcpy(at, kSpaces, kMaxField);
  writeScaledBackwards<kDecimals>(at + length, rounded, negative);
  return static_cast<std::size_t>(length);
}

}  // namespace fixed_notation
