// SPDX-License-Identifier: MIT
#include "console/terminal/core/characters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The code points that do not take one column: combining marks, joiners
// and variation selectors take none; the East Asian wide and fullwidth
// blocks and the emoji blocks take two. Sorted, none overlapping, so that
// one search finds a code point's columns.
struct Span {
  char32_t first;
  char32_t last;
  int columns;
};

// Only the last span that starts at or before a code point is looked at, so a zero-width range
// inside a wide block has to split it, as 0x302a to 0x302f does between 0x2e80 and 0x303e.
constexpr Span kSpans[] = {
    {0x0300, 0x036f, 0},   {0x0483, 0x0489, 0},   {0x0591, 0x05bd, 0},   {0x05bf, 0x05bf, 0},
    {0x05c1, 0x05c2, 0},   {0x05c4, 0x05c5, 0},   {0x05c7, 0x05c7, 0},   {0x0610, 0x061a, 0},
    {0x064b, 0x065f, 0},   {0x0670, 0x0670, 0},   {0x06d6, 0x06dc, 0},   {0x06df, 0x06e4, 0},
    {0x0e31, 0x0e31, 0},   {0x0e34, 0x0e3a, 0},   {0x0e47, 0x0e4e, 0},   {0x1100, 0x115f, 2},
    {0x1160, 0x11ff, 0},   {0x1ab0, 0x1aff, 0},   {0x1dc0, 0x1dff, 0},   {0x200b, 0x200f, 0},
    {0x2028, 0x202e, 0},   {0x2060, 0x2064, 0},   {0x20d0, 0x20ff, 0},   {0x231a, 0x231b, 2},
    {0x2329, 0x232a, 2},   {0x23e9, 0x23ec, 2},   {0x23f0, 0x23f0, 2},   {0x23f3, 0x23f3, 2},
    {0x25fd, 0x25fe, 2},   {0x2614, 0x2615, 2},   {0x2648, 0x2653, 2},   {0x267f, 0x267f, 2},
    {0x2693, 0x2693, 2},   {0x26a1, 0x26a1, 2},   {0x26aa, 0x26ab, 2},   {0x26bd, 0x26be, 2},
    {0x26c4, 0x26c5, 2},   {0x26ce, 0x26ce, 2},   {0x26d4, 0x26d4, 2},   {0x26ea, 0x26ea, 2},
    {0x26f2, 0x26f3, 2},   {0x26f5, 0x26f5, 2},   {0x26fa, 0x26fa, 2},   {0x26fd, 0x26fd, 2},
    {0x2705, 0x2705, 2},   {0x270a, 0x270b, 2},   {0x2728, 0x2728, 2},   {0x274c, 0x274c, 2},
    {0x274e, 0x274e, 2},   {0x2753, 0x2755, 2},   {0x2757, 0x2757, 2},   {0x2795, 0x2797, 2},
    {0x27b0, 0x27b0, 2},   {0x27bf, 0x27bf, 2},   {0x2b1b, 0x2b1c, 2},   {0x2b50, 0x2b50, 2},
    {0x2b55, 0x2b55, 2},   {0x2e80, 0x3029, 2},   {0x302a, 0x302f, 0},   {0x3030, 0x303e, 2},
    {0x3041, 0x3098, 2},   {0x3099, 0x309a, 0},   {0x309b, 0x4dbf, 2},   {0x4e00, 0xa4cf, 2},
    {0xa960, 0xa97f, 2},   {0xac00, 0xd7a3, 2},   {0xf900, 0xfaff, 2},   {0xfe00, 0xfe0f, 0},
    {0xfe10, 0xfe19, 2},   {0xfe20, 0xfe2f, 0},   {0xfe30, 0xfe6f, 2},   {0xfeff, 0xfeff, 0},
    {0xff00, 0xff60, 2},   {0xffe0, 0xffe6, 2},   {0x16fe0, 0x16fe4, 2}, {0x17000, 0x18aff, 2},
    {0x1b000, 0x1b2ff, 2}, {0x1f004, 0x1f004, 2}, {0x1f0cf, 0x1f0cf, 2}, {0x1f18e, 0x1f18e, 2},
    {0x1f191, 0x1f19a, 2}, {0x1f200, 0x1f251, 2}, {0x1f300, 0x1f3fa, 2}, {0x1f3fb, 0x1f3ff, 0},
    {0x1f400, 0x1f64f, 2}, {0x1f680, 0x1f6ff, 2}, {0x1f7e0, 0x1f7eb, 2}, {0x1f900, 0x1f9ff, 2},
    {0x1fa70, 0x1faff, 2}, {0x20000, 0x2fffd, 2}, {0x30000, 0x3fffd, 2}, {0xe0000, 0xe0fff, 0},
};

// A zero-width code point that joins the character before it.
bool joinsBefore(char32_t c) {
  return !isControl(c) && codePointWidth(c) == 0;
}

}  // namespace

// Counts the bytes from 0x20 to 0x7e that follow `at`, eight at a time and then one by one. The
// byte loop also finds the exact end inside a word that failed the test. 0 at the text's end or
// past it.
std::size_t printableAsciiRun(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTops = 0x8080808080808080;
  std::size_t end = at;
  for (std::uint64_t word = 0; end + sizeof word <= text.size(); end += sizeof word) {
    std::memcpy(&word, text.data() + end, sizeof word);
    // Taking 0x20 from a byte below it borrows into its top bit; adding 1
    // to one from 0x7f on sets it, but for 0xff, which the subtraction
    // leaves with it. While no byte does, no borrow or carry crosses bytes.
    if (((word - kOnes * 0x20) | (word + kOnes)) & kTops) {
      break;
    }
  }
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
         static_cast<unsigned char>(text[end]) < 0x7f) {
    ++end;
  }
  return end - at;
}

// 0xc0 and 0xc1 could only start overlong forms, and 0xf5 and up would pass 0x10ffff: they get 0.
// So does ASCII, which decodeUtf8 therefore handles before it asks.
std::size_t utf8Continuations(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) {
    return 1;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    return 2;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    return 3;
  }
  return 0;
}

bool utf8SecondByte(unsigned char lead, unsigned char next) {
  if (!isContinuationByte(next)) {
    return false;
  }
  // These leads narrow the second byte: 0xe0 0x9f and 0xf0 0x8f would be overlong, 0xed 0xa0 would
  // start a surrogate, and 0xf4 0x90 would pass 0x10ffff.
  switch (lead) {
    case 0xe0:
      return next >= 0xa0;
    case 0xed:
      return next <= 0x9f;
    case 0xf0:
      return next >= 0x90;
    case 0xf4:
      return next <= 0x8f;
    default:
      return true;
  }
}

std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  const std::size_t continuations = utf8Continuations(lead);
  // The last continuation byte is at `at + continuations`, so this bound also covers the reads of
  // the second byte and of the loop.
  if (continuations == 0 || at + continuations >= text.size() ||
      !utf8SecondByte(lead, static_cast<unsigned char>(text[at + 1]))) {
    return 0;
  }
  // The shifted mask keeps the lead's own bits: 0x1f, 0x0f or 0x07 for one, two or three
  // continuations. For 0xe2 0x82 0xac, `c` goes from 0x2 to 0x82 to 0x20ac.
  c = lead & (0x3f >> continuations);
  for (std::size_t i = 1; i <= continuations; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuationByte(next)) {
      // `c` is partly filled by now, so it means nothing when the result is 0.
      return 0;
    }
    c = (c << 6) | (next & 0x3f);
  }
  return continuations + 1;
}

int codePointWidth(char32_t c) {
  // Past this test some span starts at or before `c`, which keeps `span - 1` inside the table.
  if (c < kSpans[0].first) {
    return 1;
  }
  const Span* span =
      std::upper_bound(std::begin(kSpans), std::end(kSpans), c,
                       [](char32_t value, const Span& s) { return value < s.first; });
  // 0x0370 comes after the end of its nearest span, 0x0300 to 0x036f, and takes 1; 0x4e01 falls
  // within 0x4e00 to 0xa4cf and takes 2.
  return c <= (span - 1)->last ? (span - 1)->columns : 1;
}

Character characterAt(std::string_view text, std::size_t at) {
  Character character;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80 && (at + 1 == text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)) {
    // ASCII that no mark follows: the byte alone.
    character.end = at + 1;
    character.code = lead;
    character.decoded = true;
    return character;
  }
  const std::size_t length = decodeUtf8(text, at, character.code);
  if (length == 0) {
    // A byte that starts no valid sequence is passed alone, so that a loop over the text moves on
    // and can decode again from the next byte.
    character.end = at + 1;
    return character;
  }
  character.decoded = true;
  character.end = at + length;
  // A control takes no marks: one that follows it becomes a character of its own.
  if (isControl(character.code)) {
    return character;
  }
  // Zero-width characters belong to the one before them.
  char32_t mark = 0;
  // For `e` and then 0xcc 0x81 (0x0301, no columns) the character ends after 3 bytes; a 0x4e00
  // after them takes two columns and stops the loop.
  while (character.end < text.size() && static_cast<unsigned char>(text[character.end]) >= 0x80) {
    const std::size_t markLength = decodeUtf8(text, character.end, mark);
    if (markLength == 0 || !joinsBefore(mark)) {
      break;
    }
    character.end += markLength;
  }
  return character;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
  return at >= text.size() ? text.size() : characterAt(text, at).end;
}

// Walks from the text's start, because whether a mark stands alone depends on what comes before
// it; the cost grows with `at`. When `at` falls inside a character, the result is where that
// character starts.
std::size_t previousCharacter(std::string_view text, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < at && i < text.size(); i = nextCharacter(text, i)) {
    start = i;
  }
  return start;
}
