// SPDX-License-Identifier: MIT
#include "console/input_chars.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "console/colours.h"

namespace {

constexpr int kDiscardLimit = 80;

}  // namespace

int peekCharThroughStream(std::istream& in, std::ostream& out) {
  if (in.eof()) {
    return kEndOfInput;
  }
  std::streambuf* buffer = in.rdbuf();
  if (buffer->in_avail() <= 0) {
    // The next read may wait: the user sees the question, in the colours in
    // force.
    showColoursBeforeWait(out);
    out.flush();
  }
  if (out.bad()) {
    // Nobody would see the questions: the run ends as at end of input.
    in.setstate(std::ios::eofbit);
    return kEndOfInput;
  }
  const auto c = buffer->sgetc();
  if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) {
    in.setstate(std::ios::eofbit);
    return kEndOfInput;
  }
  return static_cast<unsigned char>(std::char_traits<char>::to_char_type(c));
}

void discardLineThroughStream(std::istream& in, std::ostream& out) {
  int count = 0;
  // Buffered characters first, searched at once for the line feed.
  if (StandardInput* const buffer = standardInputOf(in); buffer != nullptr && !out.bad()) {
    // The line feed usually comes at once: a plain loop beats a call.
    const char* const next = buffer->next();
    const long span = std::min<long>(buffer->available(), kDiscardLimit);
    for (long i = 0; i < span; ++i) {
      if (next[i] == '\n') {
        buffer->consume(i + 1);
        return;
      }
    }
    buffer->consume(span);
    count = static_cast<int>(span);
  }
  for (; count < kDiscardLimit; ++count) {
    const int c = peekChar(in, out);
    if (c == kEndOfInput) {
      return;
    }
    skipChar(in);
    if (c == '\n') {
      return;
    }
  }
}
