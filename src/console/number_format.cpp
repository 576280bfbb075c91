// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// Fixed notation writes every digit before the point: up to 309 for a
// double, then the point and the decimals.
constexpr int kMaxPrecision = 60;
constexpr int kBufferSize = 309 + 2 + kMaxPrecision + 8;
constexpr int kPaddingRoom = 32;

// The formats written by to_chars exactly as the stream would write them.
bool hasFastPath(const std::ostream& out, double value) {
  const std::ios::fmtflags flags = out.flags();
  const std::ios::fmtflags notation = flags & std::ios::floatfield;
  const bool showPoint = (flags & std::ios::showpoint) != 0;
  const bool fixedFits = notation == std::ios::fixed && !(showPoint && out.precision() == 0);
  const bool generalFits = notation == std::ios::fmtflags{} && !showPoint;
  const std::ios::fmtflags adjustment = flags & std::ios::adjustfield;
  return (fixedFits || generalFits) && out.precision() >= 0 && out.precision() <= kMaxPrecision &&
         !(flags & std::ios::showpos) && !(flags & std::ios::uppercase) &&
         adjustment != std::ios::left && adjustment != std::ios::internal && out.fill() == ' ' &&
         std::isfinite(value);
}

// Fixed notation with `precision` decimals, for the precisions the program
// uses: the digits come from exact integer arithmetic on the double's bits,
// value * 10^precision, rounded to nearest with ties to even, as the stream
// rounds.
constexpr int kIntegerPrecisions = 4;  // 2^53 * 10^3 still fits 63 bits
constexpr std::uint64_t kPowersOfTen[kIntegerPrecisions] = {1, 10, 100, 1000};

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value`, written backwards two at a time, ending at
// `last`; returns their start.
char* writeDigitsBackwards(char* last, std::uint64_t value) {
  while (value >= 100) {
    last -= 2;
    std::memcpy(last, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    last -= 2;
    std::memcpy(last, kPairs + 2 * value, 2);
  } else {
    *--last = static_cast<char>('0' + value);
  }
  return last;
}

// Values below 2^52 with precisions up to 3: the digits written backwards,
// ending at `last`, with no count and no copy. Returns their start, or
// nullptr when the value is not such a case; to_chars writes the others.
char* writeFixedBackwards(char* last, double value, int precision) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  if (exponent >= 0) {
    return nullptr;
  }
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
  }
  const std::uint64_t scaled = mantissa * kPowersOfTen[precision];
  const int shift = -exponent;
  std::uint64_t rounded = 0;  // below one half when shifted out entirely
  if (shift < 64) {
    rounded = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) {
      ++rounded;
    }
  }
  char* first = last;
  auto pairBefore = [&first](std::uint64_t pair) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * pair, 2);
  };
  // The decimals, from one division.
  if (precision > 0) {
    std::uint64_t decimals = rounded % kPowersOfTen[precision];
    rounded /= kPowersOfTen[precision];
    if (precision != 2) {
      *--first = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    if (precision >= 2) {
      pairBefore(decimals);
    }
    *--first = '.';
  }
  first = writeDigitsBackwards(first, rounded);
  if ((bits >> 63) != 0) {
    *--first = '-';
  }
  return first;
}

constexpr char kSpaces[] = "                                ";
static_assert(sizeof kSpaces - 1 == kPaddingRoom);

void writeSpaces(std::ostream& out, std::streamsize count) {
  while (count > 0) {
    const std::streamsize chunk = std::min<std::streamsize>(count, sizeof kSpaces - 1);
    writeText(out, std::string_view(kSpaces, static_cast<std::size_t>(chunk)));
    count -= chunk;
  }
}

}  // namespace

void writeTextThroughStream(std::ostream& out, std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  if (out.rdbuf()->sputn(text.data(), size) != size) {
    out.setstate(std::ios::badbit);
  }
}

void writeInteger(std::ostream& out, long value) {
  // The digits end at `last`, followed by room for the rest of a fixed-size
  // block copy.
  constexpr std::size_t kBlock = 16;
  char buffer[24 + kBlock];
  char* const last = buffer + 24;
  // The magnitude as unsigned, so that the lowest value has one too.
  const auto magnitude =
      value < 0 ? 0 - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  char* first = writeDigitsBackwards(last, magnitude);
  if (value < 0) {
    *--first = '-';
  }
  const auto size = static_cast<std::size_t>(last - first);
  StandardOutput* const standard = standardOutputOf(out);
  if (standard == nullptr || size > kBlock || !standard->tryAppendBlock<kBlock>(first, size)) {
    writeTextThroughStream(out, std::string_view(first, size));
  }
}

void writeNumber(std::ostream& out, double value) {
  // Fixed notation with up to 3 decimals, as the table and the statistics
  // write every number: the digits, then the padding before them, in one
  // buffer and one write.
  const std::ios::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  constexpr std::ios::fmtflags kUnusual =
      std::ios::showpos | std::ios::uppercase | std::ios::left | std::ios::internal;
  if ((flags & std::ios::floatfield) == std::ios::fixed && (flags & kUnusual) == 0 &&
      precision >= (flags & std::ios::showpoint ? 1 : 0) && precision < kIntegerPrecisions &&
      std::isfinite(value) && out.fill() == ' ') {
    // The digits (at most 21 characters) end at `last`, after room for a
    // padding of up to kPadBlock spaces, and before room for the rest of a
    // fixed-size copy of kCopyBlock bytes from wherever they start: both
    // copies compile to a few moves.
    constexpr std::size_t kPadBlock = 16;
    constexpr std::size_t kCopyBlock = 32;
    char buffer[kPadBlock + 24 + kCopyBlock];
    char* const last = buffer + kPadBlock + 24;
    if (char* first = writeFixedBackwards(last, value, static_cast<int>(precision))) {
      const std::streamsize padding = out.width() - (last - first);
      out.width(0);
      if (padding > 0 && padding <= static_cast<std::streamsize>(kPadBlock)) {
        std::memcpy(first - kPadBlock, kSpaces, kPadBlock);
        first -= padding;
      } else if (padding > 0) {
        writeSpaces(out, padding);
      }
      const auto size = static_cast<std::size_t>(last - first);
      StandardOutput* const standard = standardOutputOf(out);
      if (standard == nullptr || size > kCopyBlock ||
          !standard->tryAppendBlock<kCopyBlock>(first, size)) {
        writeTextThroughStream(out, std::string_view(first, size));
      }
      return;
    }
  }
  if (!hasFastPath(out, value)) {
    out << value;
    return;
  }
  // The number goes after room for the padding that usually precedes it,
  // so that both are written at once.
  char buffer[kPaddingRoom + kBufferSize];
  char* const number = buffer + kPaddingRoom;
  const std::chars_format format = (out.flags() & std::ios::floatfield) == std::ios::fixed
                                       ? std::chars_format::fixed
                                       : std::chars_format::general;
  char* const end =
      std::to_chars(number, number + kBufferSize, value, format, static_cast<int>(precision)).ptr;
  const std::streamsize padding = std::max<std::streamsize>(out.width() - (end - number), 0);
  out.width(0);
  const std::streamsize inBuffer = std::min<std::streamsize>(padding, kPaddingRoom);
  writeSpaces(out, padding - inBuffer);
  char* const start = number - inBuffer;
  std::fill(start, number, ' ');
  writeText(out, std::string_view(start, static_cast<std::size_t>(end - start)));
}
