// SPDX-License-Identifier: MIT
// UTF-8 characters and the columns they take at a terminal: the one
// decoder of UTF-8 that the key decoder, the answer, the view and F7's
// list share. A character is one UTF-8 character with the zero-width ones
// after it, or one byte that is none; it moves and erases as one.
#pragma once

#include <cstddef>
#include <string_view>

// Columns between tab stops.
inline constexpr int kTabStop = 8;

// The continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// leads nothing (ASCII, a continuation byte, 0xC0, 0xC1, 0xF5-0xFF).
std::size_t utf8Continuations(unsigned char lead);

// Whether `next` may follow `lead` as the character's second byte: its
// range depends on the lead, so that overlong forms, surrogates and code
// points past U+10FFFF are no characters. Later bytes need only be
// continuation bytes (0x80-0xBF).
bool utf8SecondByte(unsigned char lead, unsigned char next);

inline bool isContinuationByte(unsigned char c) {
  return c >= 0x80 && c <= 0xbf;
}

// The code point of the UTF-8 character at `at` and its length in bytes,
// or length 0 where the bytes there are no whole character.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c);

// How many bytes from `at` on are printable ASCII (0x20-0x7e), looked at
// eight at a time where they can be: each takes one column, unless a mark
// follows the last.
std::size_t printableAsciiRun(std::string_view text, std::size_t at);

// C0 and C1 controls and DEL.
inline bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// The columns a printable code point takes: 0, 1 or 2. Below U+0300
// (ASCII and Latin) every one takes 1, without a search; above, one search
// of one table finds it.
int codePointWidth(char32_t c);

// A character of a text: where it ends, and its first code point.
struct Character {
  std::size_t end = 0;   // where the next one starts
  char32_t code = 0;     // its first code point, where it is decoded
  bool decoded = false;  // false: one byte that is no UTF-8 character
};

// The character that starts at `at`, before the text's end.
Character characterAt(std::string_view text, std::size_t at);

// The columns a character takes when its bytes are written as they are:
// its first code point's, and 1 for a byte that is no character.
inline int characterColumns(const Character& character) {
  return character.decoded ? codePointWidth(character.code) : 1;
}

// Where the character after `at` starts, and where the one before it does.
std::size_t nextCharacter(std::string_view text, std::size_t at);
std::size_t previousCharacter(std::string_view text, std::size_t at);
