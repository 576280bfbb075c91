// SPDX-License-Identifier: MIT
#include "scores/rounded_arithmetic.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kFractionBits = 52;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr int kInfiniteExponent = 0x7FF;
// A double of biased exponent b (1 to 2046) is its 53-bit significand times
// 2^(b - kBias); a subnormal is its fraction times 2^kLeastPlace.
constexpr int kBias = 1075;
constexpr int kLeastPlace = 1 - kBias;

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

int biasedExponent(std::uint64_t bits) {
  return static_cast<int>(bits >> kFractionBits) & kInfiniteExponent;
}

int bitLength(std::uint64_t v) {
  int length = 0;
  for (; v != 0; v >>= 1) {
    ++length;
  }
  return length;
}

// A finite double as significand * 2^place, its sign left out.
struct Parts {
  std::uint64_t significand;
  int place;
};

Parts partsOf(double x) {
  const std::uint64_t bits = bitsOf(x);
  const int biased = biasedExponent(bits);
  const std::uint64_t fraction = bits & (kHiddenBit - 1);
  if (biased == 0) {
    return {fraction, kLeastPlace};
  }
  return {fraction | kHiddenBit, biased - kBias};
}

// The double nearest (significand + r) * 2^place, ties to even, for some r
// from 0 to below 1 that is not 0 when `inexact`. Where `inexact`, at least
// one bit of `significand` lies below the double's last place, so that the
// bits dropped tell a tie from a value past it.
double nearest(std::uint64_t significand, int place, bool inexact) {
  if (significand == 0) {
    return 0.0;
  }
  // The result's last place: 53 significant bits, or a subnormal's.
  int last = place + bitLength(significand) - (kFractionBits + 1);
  if (last < kLeastPlace) {
    last = kLeastPlace;
  }
  const int dropped = last - place;
  std::uint64_t kept;
  if (dropped <= 0) {
    kept = significand << -dropped;
  } else if (dropped >= 64) {
    // Half the last place is 2^63 or more times 2^place.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    kept = dropped == 64 && (significand > kHalf || (significand == kHalf && inexact)) ? 1 : 0;
  } else {
    kept = significand >> dropped;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) {
      ++kept;
    }
  }
  if (kept >> (kFractionBits + 1) != 0) {  // rounded up to the next power of two
    kept >>= 1;
    ++last;
  }
  if (kept < kHiddenBit) {  // a subnormal, or zero
    return fromBits(kept);
  }
  const int biased = last + kBias;
  if (biased >= kInfiniteExponent) {
    return fromBits(std::uint64_t{kInfiniteExponent} << kFractionBits);
  }
  return fromBits(static_cast<std::uint64_t>(biased) << kFractionBits | (kept - kHiddenBit));
}

}  // namespace

double roundedSum(double a, double b) {
  const std::uint64_t aBits = bitsOf(a);
  const std::uint64_t bBits = bitsOf(b);
  if (biasedExponent(aBits) == kInfiniteExponent) {
    return a;
  }
  if (biasedExponent(bBits) == kInfiniteExponent) {
    return b;
  }
  Parts larger = partsOf(a);
  Parts smaller = partsOf(b);
  if (smaller.significand == 0) {
    // Minus zero only from two minus zeros.
    return larger.significand == 0 ? fromBits(aBits & bBits) : a;
  }
  if (larger.significand == 0) {
    return b;
  }
  if (larger.place < smaller.place) {
    const Parts swapped = larger;
    larger = smaller;
    smaller = swapped;
  }
  // Both significands moved up by a bit, so that where bits of the smaller
  // are shifted out, at least one bit of the sum lies below its last place.
  constexpr int kGuard = 1;
  const std::uint64_t large = larger.significand << kGuard;
  std::uint64_t small = smaller.significand << kGuard;
  const int shift = larger.place - smaller.place;
  bool inexact = false;
  if (shift >= 64) {
    inexact = true;
    small = 0;
  } else if (shift > 0) {
    inexact = (small & ((std::uint64_t{1} << shift) - 1)) != 0;
    small >>= shift;
  }
  return nearest(large + small, larger.place - kGuard, inexact);
}

double roundedQuotient(double x, int divisor) {
  const Parts parts = partsOf(x);
  if (parts.significand == 0) {
    return x;
  }
  // The dividend's top bit at bit 63, so that the quotient keeps 54 bits at
  // least for a divisor up to 1024.
  const int spare = 64 - bitLength(parts.significand);
  const std::uint64_t dividend = parts.significand << spare;
  const auto d = static_cast<std::uint64_t>(divisor);
  return nearest(dividend / d, parts.place - spare, dividend % d != 0);
}
