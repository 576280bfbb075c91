// SPDX-License-Identifier: MIT
// Texts and plain decimal integers written to an output stream, whatever
// its format: fixed texts, integers, and a question's texts with its number
// between them. Each goes straight into standard output's buffer when the
// stream is standard output and the buffer has room, and through the
// stream's buffer otherwise; a failed write sets the stream's badbit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string_view>

#include "console/decimal_digits.h"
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

// Two texts joined once, to be written again and again before a number: in
// a block that writeNumberedText copies whole when they fit it, and as the
// two texts when they do not. The texts must outlive it.
struct JoinedText {
  char block[32];
  std::size_t size;
  std::string_view first;
  std::string_view second;
};

JoinedText joinText(std::string_view first, std::string_view second);

// The joined texts, the decimal `number` and `after`, whatever the texts'
// length.
[[gnu::always_inline]] inline void writeNumberedText(std::ostream& out, const JoinedText& text,
                                                     long number, std::string_view after) {
  if (text.size <= sizeof text.block) {
    writeNumberedText(out, text.block, text.size, number, after);
  } else {
    writeText(out, text.first);
    writeNumberedTextThroughStream(out, text.second, number, after);
  }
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
