// SPDX-License-Identifier: MIT
// Character access to standard input for the number reader.
//
// Output is flushed only when the next character is not already buffered,
// that is when reading it may wait for the user: a question is always on the
// screen before the program waits for its answer, yet a script's piped
// answers cost no flush each.
//
// End of input is sticky: once seen, it is kept in the stream's eofbit and
// no further read is attempted (a terminal would otherwise wait again).
// A failed output stream ends the input too, so that a run whose output
// cannot be written stops at its next read.
#pragma once

#include <iosfwd>

#include "console/standard_streams.h"

// peekChar once the buffer is used up, or for another stream.
int peekCharThroughStream(std::istream& in, std::ostream& out);

// The next character as an unsigned char value, without consuming it, or
// kEndOfInput. Inline: it runs for every character read.
inline int peekChar(std::istream& in, std::ostream& out) {
  if (const StandardInput* const buffer = standardInputOf(in); buffer != nullptr && !out.bad()) {
    const int c = buffer->buffered();
    if (c >= 0) {
      return c;
    }
  }
  return peekCharThroughStream(in, out);
}

// Consumes the character that peekChar returned.
inline void skipChar(std::istream& in) {
  in.rdbuf()->sbumpc();
}

// discardLine past its commonest case.
void discardLineThroughStream(std::istream& in, std::ostream& out);

// Discards characters up to and including the next line feed, at most 80.
// Inline for the commonest case: the line feed right after the number.
inline void discardLine(std::istream& in, std::ostream& out) {
  if (StandardInput* const buffer = standardInputOf(in);
      buffer != nullptr && buffer->buffered() == '\n' && !out.bad()) {
    buffer->consume(1);
    return;
  }
  discardLineThroughStream(in, out);
}

inline constexpr int kEndOfInput = -1;
