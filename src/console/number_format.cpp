// SPDX-License-Identifier: MIT
#include "console/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string_view>
#include <type_traits>

#include "console/fixed_notation.h"
#include "console/text_output.h"

namespace {

using fixed_notation::kMaxDecimals;
using fixed_notation::kMaxField;
using fixed_notation::kSpaces;

// Fixed notation writes every digit before the point: up to 309 for a
// double, then the point and the decimals.
constexpr int kMaxPrecision = 60;
constexpr int kCharsSize = 309 + 2 + kMaxPrecision + 8;

void writeSpaces(std::ostream& out, std::streamsize count) {
  while (count > 0) {
    const std::streamsize chunk = std::min<std::streamsize>(count, kMaxField);
    writeText(out, std::string_view(kSpaces, static_cast<std::size_t>(chunk)));
    count -= chunk;
  }
}

// A finite `value` as to_chars writes it in `format` with `precision` (at
// most kMaxPrecision), right-aligned with spaces in a field of `width`: the
// number after room for the padding that usually precedes it, so that both
// are written at once.
void writeCharsInField(std::ostream& out, double value, std::chars_format format, int precision,
                       std::streamsize width) {
  char buffer[kMaxField + kCharsSize];
  char* const number = buffer + kMaxField;
  char* const end = std::to_chars(number, number + kCharsSize, value, format, precision).ptr;
  const std::streamsize padding = std::max<std::streamsize>(width - (end - number), 0);
  const std::streamsize inBuffer = std::min<std::streamsize>(padding, kMaxField);
  writeSpaces(out, padding - inBuffer);
  char* const start = number - inBuffer;
  std::memcpy(start, kSpaces, static_cast<std::size_t>(inBuffer));
  writeText(out, std::string_view(start, static_cast<std::size_t>(end - start)));
}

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

// A value that is not finite as the stream writes it in writeFixed's
// format; the stream's own format is given back afterwards.
[[gnu::noinline]] void writeNotFiniteAsFixed(std::ostream& out, double value, int decimals,
                                             std::streamsize width) {
  const std::ios::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision(decimals);
  const char fill = out.fill(' ');
  // (Show point changes nothing here: it is left off.)
  out.setf(std::ios::fixed | std::ios::right, std::ios::floatfield | std::ios::adjustfield |
                                                  std::ios::showpoint | std::ios::showpos |
                                                  std::ios::uppercase);
  out.width(width);
  out << value;
  out.flags(flags);
  out.precision(precision);
  out.fill(fill);
}

// writeFixed's field through a buffer of its own, then written as a text;
// the values it does not take, from to_chars or the stream.
template <int kDecimals>
void writeFixedInBuffer(std::ostream& out, double value, std::streamsize width) {
  char field[fixed_notation::kFieldRoom];
  if (const std::size_t length =
          fixed_notation::writeFixedField<kDecimals>([&field] { return field; }, value, width)) {
    writeText(out, std::string_view(field, length));
  } else if (std::isfinite(value)) {
    writeCharsInField(out, value, std::chars_format::fixed, kDecimals, width);
  } else {
    writeNotFiniteAsFixed(out, value, kDecimals, width);
  }
}

// Calls `write` with `decimals`, 0 to kMaxDecimals, as a constant, so that
// each count of decimals has a template's own code.
template <typename Write>
[[gnu::always_inline]] inline void withDecimals(int decimals, Write write) {
  static_assert(kMaxDecimals == 3);
  switch (decimals) {
    case 0:
      return write(std::integral_constant<int, 0>());
    case 1:
      return write(std::integral_constant<int, 1>());
    case 2:
      return write(std::integral_constant<int, 2>());
    default:
      return write(std::integral_constant<int, 3>());
  }
}

}  // namespace

void writeFixedThroughBuffer(std::ostream& out, double value, int decimals, std::streamsize width) {
  withDecimals(decimals, [&](auto kDecimals) { writeFixedInBuffer<kDecimals>(out, value, width); });
}

// Hot: called from the messages only, it would otherwise be compiled as
// seldom run, its divisions by constants as dividing instructions.
[[gnu::hot]] void writeNumber(std::ostream& out, double value) {
  const std::ios::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  const std::streamsize width = out.width();
  // Fixed notation with up to 3 decimals, as the messages write the maximum
  // once the statistics have been written: writeFixed's format.
  constexpr std::ios::fmtflags kUnusual =
      std::ios::showpos | std::ios::uppercase | std::ios::left | std::ios::internal;
  if ((flags & std::ios::floatfield) == std::ios::fixed && (flags & kUnusual) == 0 &&
      precision >= (flags & std::ios::showpoint ? 1 : 0) && precision <= kMaxDecimals &&
      out.fill() == ' ') {
    out.width(0);
    withDecimals(static_cast<int>(precision),
                 [&](auto kDecimals) { writeFixed<kDecimals>(out, value, width); });
    return;
  }
  if (!hasFastPath(out, value)) {
    out << value;
    return;
  }
  out.width(0);
  writeCharsInField(out, value,
                    (flags & std::ios::floatfield) == std::ios::fixed ? std::chars_format::fixed
                                                                      : std::chars_format::general,
                    static_cast<int>(precision), width);
}
