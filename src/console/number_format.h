// SPDX-License-Identifier: MIT
// Writing to standard output: fixed texts, integers, and floating-point
// numbers in the stream's current format (its notation, precision, show
// point, adjustment and field width, which, as for operator<<, is reset to 0
// afterwards). Each goes straight into the stream's buffer, with no locale
// machinery; a failed write sets the stream's badbit.
#pragma once

#include <algorithm>
#include <cstring>
#include <iosfwd>
#include <string_view>

#include "console/fixed_notation.h"
#include "console/standard_streams.h"

// `text` as it is, in one write, when it does not fit standard output's
// buffer or the stream is another.
void writeTextThroughStream(std::ostream& out, std::string_view text);

// `text` as it is, in one write. Inline, so that a fixed text is copied
// into standard output's buffer with no call.
[[gnu::always_inline]] inline void writeText(std::ostream& out, std::string_view text) {
  StandardOutput* const buffer = standardOutputOf(out);
  if (buffer == nullptr || !buffer->tryAppend(text.data(), text.size())) {
    writeTextThroughStream(out, text);
  }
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

// writeNumberedText past its commonest case.
void writeNumberedTextThroughStream(std::ostream& out, std::string_view before, long number,
                                    std::string_view after);

// The first `size` bytes of `block`, the decimal `number` and `after`: a
// question with its number. For standard output and a number below 100, in
// one write: the block goes in as one fixed-size copy, a few moves whatever
// the size of the text, and the digits and `after` are written after it in
// place.
template <std::size_t kBlock>
[[gnu::always_inline]] inline void writeNumberedText(std::ostream& out, const char (&block)[kBlock],
                                                     std::size_t size, long number,
                                                     std::string_view after) {
  constexpr std::size_t kAfterRoom = 8;
  StandardOutput* const buffer = standardOutputOf(out);
  const auto small = static_cast<unsigned long>(number);
  if (buffer != nullptr && size <= kBlock && small < 100 && after.size() <= kAfterRoom) {
    if (char* const room = buffer->room(kBlock + 2 + kAfterRoom)) {
      std::memcpy(room, block, kBlock);
      char* const end = writeSmallNumber(room + size, small);
      std::memcpy(end, after.data(), after.size());
      buffer->commit(static_cast<std::size_t>(end - room) + after.size());
      return;
    }
  }
  writeNumberedTextThroughStream(out, std::string_view(block, std::min(size, kBlock)), number,
                                 after);
}

// writeInteger past its commonest case.
void writeIntegerThroughStream(std::ostream& out, long value);

// A plain decimal integer, whatever the stream's format. Inline for the
// numbers below 100 (the students' numbers, the sizes), written straight
// into standard output's buffer.
[[gnu::always_inline]] inline void writeInteger(std::ostream& out, long value) {
  StandardOutput* const buffer = standardOutputOf(out);
  if (const auto small = static_cast<unsigned long>(value); small < 100 && buffer != nullptr) {
    if (char* const room = buffer->room(2)) {
      buffer->commit(static_cast<std::size_t>(writeSmallNumber(room, small) - room));
      return;
    }
  }
  writeIntegerThroughStream(out, value);
}

// The same characters as `out << value`, faster for the formats the program
// uses (fixed, and general without show point).
void writeNumber(std::ostream& out, double value);

// writeFixed past its commonest case: another stream, a full buffer, a
// number wider than its field or from 2^53, a value that is not finite, a
// field wider than 16.
void writeFixedThroughBuffer(std::ostream& out, double value, int decimals, std::streamsize width);

// The characters `out << value` writes in fixed notation with `kDecimals`
// decimals, show point, right adjustment, a fill of spaces and a field of
// `width`, whatever the stream's own format, which stays as it is.
template <int kDecimals>
[[gnu::always_inline]] inline void writeFixed(std::ostream& out, double value,
                                              std::streamsize width) {
  static_assert(kDecimals >= 1 && kDecimals <= fixed_notation_detail::kMaxDecimals);
  if (!fixed_notation_detail::tryWriteFixedInPlace<kDecimals>(standardOutputOf(out), value,
                                                              width)) {
    writeFixedThroughBuffer(out, value, kDecimals, width);
  }
}
