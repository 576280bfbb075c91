// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include "console/fixed_notation.h"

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

using fixed_notation_detail::kPadBlock;
constexpr char kSpaces[] = "                                ";
static_assert(sizeof kSpaces - 1 == kPaddingRoom && kPadBlock <= kPaddingRoom);

// Fixed notation with kDecimals (0 to 3) decimals and no point after the
// last digit, right-aligned with spaces in a field of `width`, through a
// buffer of its own, in one write. False, with nothing written, for values
// from 2^53, values that are not finite and fields wider than kPadBlock.
template <int kDecimals>
bool tryWriteFixedThroughBuffer(std::ostream& out, double value, std::streamsize width) {
  using namespace fixed_notation_detail;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t rounded;
  if (width > kPadBlock || !scaledMagnitude<kDecimals>(bits, rounded)) {
    return false;
  }
  // The digits (at most 21 characters) end at `last`, over a padding of
  // kPadBlock spaces, and before room for the rest of a fixed-size copy of
  // kCopyBlock bytes from wherever they start.
  constexpr std::size_t kCopyBlock = 32;
  char buffer[kPadBlock + 24 + kCopyBlock];
  char* const last = buffer + kPadBlock + 24;
  std::memcpy(last - kPadBlock, kSpaces, kPadBlock);
  char* first = writeScaledBackwards<kDecimals>(last, rounded, (bits >> 63) != 0);
  first = std::min(first, last - width);
  const auto size = static_cast<std::size_t>(last - first);
  StandardOutput* const standard = standardOutputOf(out);
  if (standard == nullptr || !standard->tryAppendBlock<kCopyBlock>(first, size)) {
    writeTextThroughStream(out, std::string_view(first, size));
  }
  return true;
}

// The same in place in standard output's buffer or through a buffer, for
// a precision known only when the program runs.
bool tryWriteFixed(std::ostream& out, double value, std::streamsize precision,
                   std::streamsize width) {
  using fixed_notation_detail::tryWriteFixedInPlace;
  StandardOutput* const standard = standardOutputOf(out);
  switch (precision) {
    case 0:
      return tryWriteFixedInPlace<0>(standard, value, width) ||
             tryWriteFixedThroughBuffer<0>(out, value, width);
    case 1:
      return tryWriteFixedInPlace<1>(standard, value, width) ||
             tryWriteFixedThroughBuffer<1>(out, value, width);
    case 2:
      return tryWriteFixedInPlace<2>(standard, value, width) ||
             tryWriteFixedThroughBuffer<2>(out, value, width);
    default:
      return tryWriteFixedInPlace<3>(standard, value, width) ||
             tryWriteFixedThroughBuffer<3>(out, value, width);
  }
}

void writeSpaces(std::ostream& out, std::streamsize count) {
  while (count > 0) {
    const std::streamsize chunk = std::min<std::streamsize>(count, sizeof kSpaces - 1);
    writeText(out, std::string_view(kSpaces, static_cast<std::size_t>(chunk)));
    count -= chunk;
  }
}

// writeFixed's other cases (values from 2^53, values that are not finite,
// fields wider than its padding), written by writeNumber in the format they
// stand for; the stream's own format is given back afterwards.
[[gnu::noinline]] void writeFixedThroughFormat(std::ostream& out, double value, int decimals,
                                               int width) {
  const std::ios::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision(decimals);
  const char fill = out.fill(' ');
  out.setf(std::ios::fixed | std::ios::showpoint | std::ios::right,
           std::ios::floatfield | std::ios::adjustfield | std::ios::showpoint | std::ios::showpos |
               std::ios::uppercase);
  out.width(width);
  writeNumber(out, value);
  out.flags(flags);
  out.precision(precision);
  out.fill(fill);
}

}  // namespace

void writeTextThroughStream(std::ostream& out, std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  if (out.rdbuf()->sputn(text.data(), size) != size) {
    out.setstate(std::ios::badbit);
  }
}

void writeNumberedTextThroughStream(std::ostream& out, std::string_view before, long number,
                                    std::string_view after) {
  writeText(out, before);
  writeInteger(out, number);
  writeText(out, after);
}

void writeIntegerThroughStream(std::ostream& out, long value) {
  // The digits end at `last`, followed by room for the rest of a fixed-size
  // block copy.
  constexpr std::size_t kBlock = 16;
  char buffer[24 + kBlock];
  char* const last = buffer + 24;
  // The magnitude as unsigned, so that the lowest value has one too.
  const auto magnitude =
      value < 0 ? 0 - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  char* first = fixed_notation_detail::writeDigitsBackwards(last, magnitude);
  if (value < 0) {
    *--first = '-';
  }
  const auto size = static_cast<std::size_t>(last - first);
  StandardOutput* const standard = standardOutputOf(out);
  if (standard == nullptr || size > kBlock || !standard->tryAppendBlock<kBlock>(first, size)) {
    writeTextThroughStream(out, std::string_view(first, size));
  }
}

// Hot: called from the messages only, it would otherwise be
// compiled as seldom run, its divisions by constants as dividing
// instructions.
[[gnu::hot]] void writeNumber(std::ostream& out, double value) {
  // Fixed notation with up to 3 decimals, as the messages write the maximum
  // once the statistics have been written.
  const std::ios::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  constexpr std::ios::fmtflags kUnusual =
      std::ios::showpos | std::ios::uppercase | std::ios::left | std::ios::internal;
  if ((flags & std::ios::floatfield) == std::ios::fixed && (flags & kUnusual) == 0 &&
      precision >= (flags & std::ios::showpoint ? 1 : 0) &&
      precision <= fixed_notation_detail::kMaxDecimals && out.fill() == ' ' &&
      tryWriteFixed(out, value, precision, out.width())) {
    out.width(0);
    return;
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

void writeFixedThroughBuffer(std::ostream& out, double value, int decimals, std::streamsize width) {
  const bool written = decimals == 2   ? tryWriteFixedThroughBuffer<2>(out, value, width)
                       : decimals == 3 ? tryWriteFixedThroughBuffer<3>(out, value, width)
                                       : tryWriteFixedThroughBuffer<1>(out, value, width);
  if (!written) {
    writeFixedThroughFormat(out, value, decimals, static_cast<int>(width));
  }
}
