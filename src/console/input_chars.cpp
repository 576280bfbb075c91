// SPDX-License-Identifier: MIT
#include "console/input_chars.h"

#include <istream>
#include <ostream>
#include <string>

#include "console/colours.h"

namespace {

constexpr int kDiscardLimit = 80;

}  // namespace

int peekChar(std::istream& in, std::ostream& out) {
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

void skipChar(std::istream& in) {
  in.rdbuf()->sbumpc();
}

void discardLine(std::istream& in, std::ostream& out) {
  for (int count = 0; count < kDiscardLimit; ++count) {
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
