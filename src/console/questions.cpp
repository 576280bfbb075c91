// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "console/console_input.h"
#include "console/number_format.h"
#include "console/text_output.h"

namespace {

// Whole: no fractional part, and within the range of a 32-bit integer, so
// that the conversion to one is exact.
bool isWhole(double v) {
  // Both limits are exact as doubles, so the comparison has no rounding: 2147483647 passes and
  // 2147483648 fails.
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return v >= kLowest && v <= kHighest && v == std::trunc(v);
}

// Reads until `accepts` holds, writing the rejection message for each value
// that fails it.
template <typename Accepts, typename WriteRejection>
std::optional<double> askUntil(std::istream& in, std::ostream& out, Accepts accepts,
                               WriteRejection writeRejection) {
  double v;
  // A false return means no further number can be had, so the loop ends and the caller gets
  // nullopt instead of a value.
  while (readNumber(in, out, v)) {
    // readNumber has already switched back to the normal colours.
    if (accepts(v)) {
      return v;
    }
    // Nothing here switches the colours back: the rejection and the retried input stay in the
    // alert colours until the next number is read.
    useAlertColours(out);
    writeText(out, kAlertPrefix);
    writeRejection(v);
  }
  return std::nullopt;
}

// Needs a value that isWhole has accepted, since converting a double outside the range of int is
// undefined; an absent value stays absent.
std::optional<int> asInt(std::optional<double> v) {
  if (!v) {
    return std::nullopt;
  }
  return static_cast<int>(*v);
}

}  // namespace

std::optional<int> askPositiveWhole(std::string_view label, std::istream& in, std::ostream& out) {
  return asInt(askUntil(
      in, out, [](double v) { return v > 0 && isWhole(v); },
      [&](double v) {
        writeText(out, label);
        writeText(out, " must be a ");
        // The two words are chosen independently: -2.5 gets WHOLE POSITIVE, 0 only POSITIVE, and
        // 3000000000 only WHOLE, because isWhole also fails past the 32-bit range.
        if (!isWhole(v)) {
          writeText(out, "WHOLE ");
        }
        if (v <= 0) {
          writeText(out, "POSITIVE ");
        }
        writeText(out, "number. Try again: ");
      }));
}

std::optional<double> askPositive(std::string_view label, std::istream& in, std::ostream& out) {
  // Fractions such as 0.5 pass, and there is no upper bound.
  return askUntil(
      in, out, [](double v) { return v > 0; },
      [&](double) {
        writeText(out, "    Invalid ");
        writeText(out, label);
        writeText(out, ". Please enter a number more than 0. Try again: ");
      });
}

std::optional<double> askNotAbove(std::string_view label, double maximum, std::istream& in,
                                  std::ostream& out) {
  // Only the upper side is checked: zero and negative values pass.
  return askUntil(
      in, out, [&](double v) { return v <= maximum; },
      [&](double) {
        writeText(out, "    Invalid ");
        writeText(out, label);
        writeText(out, ". Please enter a number less than ");
        // Uses the stream's own format, so the decimals shown follow the precision in force.
        writeNumber(out, maximum);
        writeText(out, ". Try again: ");
      });
}

std::optional<int> askPerLine(std::string_view label, int columns, std::istream& in,
                              std::ostream& out) {
  // Kept as a double so that v is compared before any conversion to int.
  const double highest = columns;
  return asInt(askUntil(
      in, out, [&](double v) { return v >= 1 && v <= highest && isWhole(v); },
      [&](double v) {
        writeText(out, label);
        writeText(out, " must be a");
        // Each failed condition adds its own part: with 5 columns, 7.5 gets both the WHOLE and the
        // LESS parts, 2.5 only the WHOLE one.
        if (!isWhole(v)) {
          writeText(out, " WHOLE number");
        }
        if (v <= 1) {
          writeText(out, " MORE than ");
          writeNumber(out, 1.0);
        }
        if (v >= highest) {
          writeText(out, " LESS than ");
          writeNumber(out, highest);
        }
        writeText(out, ". Try again: ");
      }));
}
