// SPDX-License-Identifier: MIT
#include "console/text_output.h"

#include <ostream>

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

JoinedText joinText(std::string_view first, std::string_view second) {
  // The block's bytes past the texts are zeros, copied with them.
  JoinedText joined = {{}, first.size() + second.size(), first, second};
  if (joined.size <= sizeof joined.block) {
    std::memcpy(joined.block, first.data(), first.size());
    std::memcpy(joined.block + first.size(), second.data(), second.size());
  }
  return joined;
}

void writeIntegerThroughStream(std::ostream& out, long value) {
  // The digits end at `last`, followed by room for the rest of a fixed-size
  // block copy.
  constexpr std::size_t kCopyBlock = 16;
  char buffer[24 + kCopyBlock];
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
  if (standard == nullptr || size > kCopyBlock ||
      !standard->tryAppendBlock<kCopyBlock>(first, size)) {
    writeTextThroughStream(out, std::string_view(first, size));
  }
}
