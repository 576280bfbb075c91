#include "console/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace {

// Fixed notation writes every digit before the point: up to 309 for a
// double, then the point and the decimals.
constexpr int kMaxPrecision = 60;
constexpr int kBufferSize = 309 + 2 + kMaxPrecision + 8;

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

}  // namespace

void writeNumber(std::ostream& out, double value) {
  if (!hasFastPath(out, value)) {
    out << value;
    return;
  }
  const bool fixed = (out.flags() & std::ios::floatfield) == std::ios::fixed;
  char buffer[kBufferSize];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + kBufferSize, value,
                    fixed ? std::chars_format::fixed : std::chars_format::general,
                    static_cast<int>(out.precision()));
  const std::streamsize length = written.ptr - buffer;

  static constexpr char kSpaces[] = "                                ";
  for (std::streamsize padding = out.width() - length; padding > 0;) {
    const std::streamsize chunk = std::min<std::streamsize>(padding, sizeof kSpaces - 1);
    out.write(kSpaces, chunk);
    padding -= chunk;
  }
  out.width(0);
  out.write(buffer, length);
}
